#pragma once

// The browser builds its failure texts in UTF-8 (addresses, script messages), as tuvi::base::Error
// holds them.

#include "platform/base/error.h"

#include <string_view>

namespace tuvi::browser {

inline base::Error utf8_error(std::string_view message)
{
    return base::Error(std::string(message));
}

}
