#pragma once

// build/bin/tuvi run as a user runs it, from a shell command line, with what it prints. The
// registry variable of the test (TempRegistry) is inherited.

#include "tests/platform/com/temp_registry.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace tuvi::test {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command line; its standard error goes through `err_file`.
inline Outcome run_command(const std::string& command, const std::filesystem::path& err_file)
{
    FILE* pipe = popen((command + " 2>" + quoted(err_file.string())).c_str(), "r");
    if (!pipe)
        return { -1, "", "popen failed" };
    std::string out;
    std::array<char, 4096> buffer;
    while (size_t got = fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), got);
    int status = pclose(pipe);
    std::stringstream err;
    err << std::ifstream(err_file).rdbuf();
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err.str() };
}

// The same, its standard error through a file next to the registry.
inline Outcome run_command(const std::string& command)
{
    return run_command(command, TempRegistry::use().parent_path() / "stderr.txt");
}

inline std::string tuvi_command(const std::string& arguments) { return quoted(TUVI_PROGRAM) + " " + arguments; }

inline Outcome run_tuvi(const std::string& arguments) { return run_command(tuvi_command(arguments)); }

}
