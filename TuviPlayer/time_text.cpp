#include "TuviPlayer/time_text.h"

#include "platform/base/format.h"

namespace tuvi::player {

std::string duration_text(int32_t duration_ms)
{
    int32_t seconds = duration_ms / 1000;
    return base::format("%02d:%02d ", seconds / 60, seconds % 60);
}

std::string position_text(int32_t position_ms)
{
    int32_t seconds = position_ms / 1000;
    return base::format("%02d:%02d | ", seconds / 60, seconds % 60);
}

}
