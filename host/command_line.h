#pragma once

// The tuvi command line: the verbs of verbs.h under one CLI11 program, with the top-level help,
// --version and the exit statuses. main() hands it the process's arguments; tests hand it theirs
// and run a verb in their own process. Main thread only.

namespace tuvi::host {

// argv[0] is the program's name. Returns the exit status (verbs.h).
int run_command_line(int argc, const char* const* argv);

}
