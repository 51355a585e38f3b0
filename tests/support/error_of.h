#pragma once

// The message of the tuvi::base::Error a call throws, or "no error".

#include "platform/base/error.h"

#include <functional>
#include <string>

namespace tuvi::test {

inline std::string error_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const base::Error& error) {
        return error.utf8();
    }
    return "no error";
}

}
