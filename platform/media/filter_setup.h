#pragma once

// What a filter library says about the filters it serves: for each class a factory template
// (name, class identifier, creation function) and the setup data the filter mapper keeps (merit,
// pins and their media types). Read by the library's exports (filter_server.h) and the mapper.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tuvi::com {
class IUnknown;
}

namespace tuvi::media {

class BaseFilter;

// How eagerly the graph uses a filter while rendering: higher first; at MERIT_DO_NOT_USE and
// below, never on its own.
inline constexpr std::uint32_t MERIT_PREFERRED = 0x00800000;
inline constexpr std::uint32_t MERIT_NORMAL = 0x00600000;
inline constexpr std::uint32_t MERIT_UNLIKELY = 0x00400000;
inline constexpr std::uint32_t MERIT_DO_NOT_USE = 0x00200000;

inline constexpr com::Guid CLSID_NULL {};

struct MediaTypeSetup {
    com::Guid clsMajorType;
    // CLSID_NULL matches any subtype.
    com::Guid clsMinorType;
};

struct PinSetup {
    std::u16string strName;
    bool bRendered { false };
    bool bOutput { false };
    bool bZero { false };
    bool bMany { false };
    com::Guid clsConnectsToFilter;
    std::u16string strConnectsToPin;
    std::vector<MediaTypeSetup> lpMediaType;
};

struct FilterSetup {
    com::Guid clsID;
    std::u16string strName;
    std::uint32_t dwMerit { MERIT_DO_NOT_USE };
    std::vector<PinSetup> lpPin;
};

// Makes a new filter with one reference, or null with *result set (E_OUTOFMEMORY when it could not
// be allocated). `outer` is the aggregating object, if any.
using CreateFilterFunction = BaseFilter* (*)(com::IUnknown* outer, com::HRESULT* result);

struct FactoryTemplate {
    std::u16string m_Name;
    com::Guid m_ClsID;
    CreateFilterFunction m_lpfnNew { nullptr };
    const FilterSetup* m_pAMovieSetup_Filter { nullptr };
};

}
