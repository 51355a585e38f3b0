#pragma once

// Runs the built host (TUVI_HOST, defined by the test's build) in a folder of the test's, as a
// user runs it from a shell, and keeps what it prints on standard output; its standard error,
// where script errors go, shows in the test's log. The child inherits $TUVI_REGISTRY.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tuvi::test {

// `arguments` is shell text after the program's name. Returns the exit status, or -1.
inline int run_host(const std::filesystem::path& folder, const std::string& arguments, std::string& output)
{
    std::string command = "cd '" + folder.string() + "' && '" TUVI_HOST "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    output.clear();
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the host printed, line by line.
inline std::vector<std::string> lines_of(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}
