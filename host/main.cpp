// tuvi: the container program. The first argument names a verb; the verb gets the rest.

#include "host/run_verb.h"
#include "host/verbs.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tuvi::host::Arguments;

struct Verb {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    int (*run)(Arguments);
};

constexpr Verb k_verbs[] = {
    { "register", "LIB...", "register the control classes of each library", tuvi::host::register_verb },
    { "unregister", "LIB...", "remove the registration of each library's classes", tuvi::host::unregister_verb },
    { "about", "LIB...", "show the version information of each library", tuvi::host::about_verb },
    { "run", "PAGE [OPTIONS]", "run a page without a window (tuvi run --help)", tuvi::host::run_verb },
};

void print_usage(std::ostream& out)
{
    out << "usage: tuvi VERB [ARGUMENTS...]\n\nverbs:\n";
    for (const Verb& verb : k_verbs) {
        std::string call = std::string(verb.name) + " " + std::string(verb.arguments);
        out << "  " << call << std::string(call.size() < 22 ? 22 - call.size() : 1, ' ') << verb.summary << "\n";
    }
    out << "\nThe registry is $TUVI_REGISTRY when set, else $XDG_CONFIG_HOME/tuvi/registry.db.\n";
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_usage(std::cerr);
        return tuvi::host::k_exit_usage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_usage(std::cout);
        return tuvi::host::k_exit_ok;
    }
    for (const Verb& verb : k_verbs) {
        if (verb.name == args[0])
            return verb.run(Arguments(args).subspan(1));
    }
    std::cerr << "tuvi: unknown verb \"" << args[0] << "\"\n\n";
    print_usage(std::cerr);
    return tuvi::host::k_exit_usage;
}
