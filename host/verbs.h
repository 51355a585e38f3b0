#pragma once

// The verbs of the tuvi command line. main.cpp picks one by its first argument and hands it the
// rest; each verb lives in its own file and returns the process's exit status.

#include <span>
#include <string>

namespace tuvi::host {

using Arguments = std::span<const std::string>;

// Exit statuses shared by the verbs.
inline constexpr int k_exit_ok = 0;
inline constexpr int k_exit_failed = 1;
inline constexpr int k_exit_usage = 2;

// register LIB...: calls each control library's DllRegisterServer.
int register_verb(Arguments libraries);
// unregister LIB...: calls each control library's DllUnregisterServer.
int unregister_verb(Arguments libraries);
// about LIB...: prints the version information each library carries.
int about_verb(Arguments libraries);

}
