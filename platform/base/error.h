#pragma once

// The exception the controls throw for every failure. Its message is an 8-bit text in code page
// 949, as a user will read it; the automation layer turns it into an error description.

#include <stdexcept>
#include <string>

namespace tuvi::base {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& ansi_message)
        : std::runtime_error(ansi_message)
    {
    }

    // The message in code page 949.
    std::string message() const { return what(); }
};

}
