#pragma once

// The verbs of the tuvi command line. main.cpp lists them; each lives in its own file, where its
// setup function declares the verb's arguments and options on the verb's own CLI11 command (which
// then parses them, --help included) and returns the action that runs it once they are parsed.
// The action returns the process's exit status. Adding a verb: a file with its setup function,
// its declaration below, one line in main.cpp's list and one in CMakeLists.txt. Main thread only.

#include <functional>

namespace CLI {
class App;
}

namespace tuvi::host {

// Exit statuses shared by the verbs; `tuvi --help` explains them.
inline constexpr int k_exit_ok = 0;
inline constexpr int k_exit_failed = 1; // a library, a page or the registry failed
inline constexpr int k_exit_usage = 2; // the command line is wrong
inline constexpr int k_exit_page_error = 3; // the page ran but reported an error
inline constexpr int k_exit_cut_off = 4; // tuvi run: the page kept the run busy past --for and its grace

using VerbAction = std::function<int()>;
using VerbSetup = VerbAction (*)(CLI::App& command);

// register LIB...: calls each control library's DllRegisterServer.
VerbAction setup_register_verb(CLI::App& command);
// unregister LIB...: calls each control library's DllUnregisterServer.
VerbAction setup_unregister_verb(CLI::App& command);
// about LIB...: prints the version information each library carries (about_verb.cpp).
VerbAction setup_about_verb(CLI::App& command);
// run PAGE: runs a page without a window (run_verb.cpp).
VerbAction setup_run_verb(CLI::App& command);
// open PAGE: shows a page in a window (open_verb.cpp).
VerbAction setup_open_verb(CLI::App& command);
// describe LIB|PROGID...: prints the classes, members and events a library or class offers.
VerbAction setup_describe_verb(CLI::App& command);

}
