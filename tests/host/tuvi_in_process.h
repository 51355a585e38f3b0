#pragma once

// tuvi's command line run in the test's own process through the tuvi_host library, with what the
// verb prints to std::cout and std::cerr: a verb is tested without starting the program. Libraries
// it loads stay loaded in the test process.

#include "host/command_line.h"
#include "tests/host/tuvi_process.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tuvi::test {

inline Outcome run_tuvi_in_process(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "tuvi");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* saved_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* saved_err = std::cerr.rdbuf(err.rdbuf());
    int status = host::run_command_line(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(saved_out);
    std::cerr.rdbuf(saved_err);
    return { status, out.str(), err.str() };
}

}
