#include "host/command_line.h"

#include "host/verbs.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <string_view>

namespace tuvi::host {

namespace {

struct Verb {
    const char* name;
    const char* summary;
    VerbSetup setup;
};

const Verb k_verbs[] = {
    { "register", "register the classes of each control or filter library (prints each class)", setup_register_verb },
    { "unregister", "remove the registration of each control or filter library's classes", setup_unregister_verb },
    { "about", "show the version information each library carries", setup_about_verb },
    { "run", "run a page without a window", setup_run_verb },
    { "open", "show a page in a window", setup_open_verb },
    { "describe", "print the class ids, members and events of a library or a registered class", setup_describe_verb },
};

constexpr const char* k_footer = R"(
Each verb has its own help: tuvi VERB --help.

The registry is $TUVI_REGISTRY when set, else $XDG_CONFIG_HOME/tuvi/registry.db
(default ~/.config/tuvi/registry.db).

Exit status: 0 done; 1 a library, a page or the registry failed; 2 the command line is wrong;
3 the page ran but reported an error (an uncaught script error, a control that cannot be
created, for instance because its class is not registered).)";

bool names_a_verb(std::string_view word)
{
    for (const Verb& verb : k_verbs)
        if (word == verb.name)
            return true;
    return false;
}

}

int run_command_line(int argc, const char* const* argv)
{
    CLI::App app { "tuvi: the container of the lecture controls", "tuvi" };
    app.set_version_flag("--version", "tuvi " TUVI_VERSION);
    app.footer(k_footer);
    app.require_subcommand(1);
    VerbAction action;
    for (const Verb& verb : k_verbs) {
        CLI::App* command = app.add_subcommand(verb.name, verb.summary);
        VerbAction run = verb.setup(*command);
        command->callback([&action, run] { action = run; });
    }
    if (argc > 1 && argv[1][0] != '-' && !names_a_verb(argv[1])) {
        std::cerr << "tuvi: unknown verb \"" << argv[1] << "\"; tuvi --help lists the verbs.\n";
        return k_exit_usage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        std::cerr << "tuvi: " << error.what() << "\n";
        if (argc > 1 && names_a_verb(argv[1]))
            std::cerr << "tuvi " << argv[1] << " --help explains the arguments.\n";
        else
            std::cerr << app.help();
        return k_exit_usage;
    }
    return action ? action() : k_exit_usage;
}

}
