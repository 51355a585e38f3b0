#include "platform/base/format.h"

#include <cstdio>

namespace tuvi::base {

std::string vformat(const char* pattern, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int size = std::vsnprintf(nullptr, 0, pattern, measure);
    va_end(measure);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    return text;
}

std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    std::string text = vformat(pattern, args);
    va_end(args);
    return text;
}

}
