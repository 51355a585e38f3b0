#pragma once

// The exception every layer throws for a failure a user is told of. Its text is UTF-8: the
// encoding of file names, of the libraries' own messages and of what the programs print. A
// control's texts in code page 949 (its Korean messages, the names a page passed in) enter through
// from_ansi(); the forms and the automation layer, which speak code page 949, read ansi(). So the
// encoding is stated where a message is made and where it is read, and nothing between converts.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tuvi::base {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& utf8_message)
        : std::runtime_error(utf8_message)
    {
    }
    static Error from_ansi(std::string_view ansi_message);

    std::string utf8() const { return what(); }
    std::string ansi() const;
};

}
