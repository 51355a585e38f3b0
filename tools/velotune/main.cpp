// velotune: plays a sound file faster or slower at unchanged pitch through the speed filter's
// time-scale routine and writes the result as a sound file. See k_usage in command_line.cpp.

#include "platform/base/error.h"
#include "platform/media/filter_mapper.h"
#include "platform/registry/registry.h"
#include "tools/velotune/command_line.h"
#include "tools/velotune/graph_stretch.h"
#include "tools/velotune/stretch_file.h"

#include <iostream>
#include <new>
#include <unistd.h>

namespace {

// Every failure, from a bad option to a full disk, ends the same way: one line, status 2.
constexpr int k_failed = 2;

int fail(const std::string& message)
{
    std::cerr << "velotune: " << message << '\n';
    return k_failed;
}

}

int main(int argc, char** argv)
{
    try {
        const auto options = tuvi::velotune::parse_command_line({ argv + 1, argv + argc });
        if (options.help) {
            std::cout << tuvi::velotune::k_usage;
            return 0;
        }
        if (options.version) {
            std::cout << "velotune " TUVI_VERSION "\n";
            return 0;
        }
        if (options.graph) {
            tuvi::media::FilterMapper mapper(tuvi::registry::Registry::user());
            tuvi::velotune::stretch_through_graph(options, mapper, std::cerr);
        } else {
            tuvi::velotune::stretch_file(options, std::cerr, isatty(STDERR_FILENO) == 1);
        }
        return 0;
    } catch (const tuvi::base::Error& error) {
        return fail(error.utf8());
    } catch (const std::bad_alloc&) {
        return fail("not enough memory; try a smaller --buffer-frames");
    }
}
