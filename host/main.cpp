// tuvi: the container program. The first argument names a verb; the verb's own command parses
// the rest.

#include "host/command_line.h"

int main(int argc, char** argv)
{
    return tuvi::host::run_command_line(argc, argv);
}
