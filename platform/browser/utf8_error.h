#pragma once

// The browser builds its failure texts in UTF-8 (addresses, script messages); they leave as
// tuvi::base::Error, whose message is code page 949 like every other error of the controls.

#include "platform/base/error.h"
#include "platform/base/text.h"

#include <string_view>

namespace tuvi::browser {

inline base::Error utf8_error(std::string_view message)
{
    return base::Error(base::utf8_to_ansi(message));
}

}
