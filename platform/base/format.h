#pragma once

// printf-style formatting into a std::string, for the fixed texts the controls compose
// ("%02d:%02d ", "%09ld", "%s/temp/%s_%03d.jpg", ...). The compiler checks the arguments.

#include <cstdarg>
#include <string>

namespace tuvi::base {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* pattern, va_list args) __attribute__((format(printf, 1, 0)));

}
