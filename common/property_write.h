#pragma once

// The write of a persisted property, shared by every control: first the property-change sinks are
// asked whether the property may change (a refusal returns S_FALSE and changes nothing), then the
// work is done, then the sinks are told. A failure inside the work throws on to the member's guard,
// and the sinks hear nothing of a change that did not happen.

#include "platform/com/property_notify.h"

#include <utility>

namespace tuvi::common {

template <class Work>
com::HRESULT write_property(com::PropertyNotifier& sinks, com::DISPID id, Work&& work)
{
    if (!sinks.request_edit(id))
        return com::S_FALSE;
    std::forward<Work>(work)();
    sinks.changed(id);
    return com::S_OK;
}

}
