#include "platform/com/hresult.h"

#include "platform/base/format.h"

namespace tuvi::com {

std::string hresult_text(HRESULT result)
{
    return base::format("0x%08X", static_cast<uint32_t>(result));
}

}
