#include "platform/base/error.h"

#include "platform/base/text.h"

namespace tuvi::base {

Error Error::from_ansi(std::string_view ansi_message)
{
    return Error(ansi_to_utf8(ansi_message));
}

std::string Error::ansi() const
{
    return utf8_to_ansi(what());
}

}
