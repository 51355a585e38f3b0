#pragma once

// The filter mapper: which filters are registered, with their merit, pins and pin media types,
// kept in the registry so that every process of the user sees them. Filter libraries write their
// entries when registered (filter_server.h); the graph builder reads them to choose filters while
// it renders a pin. A mapper works on the registry it is given: a program makes one over the
// user's registry and passes it to what needs it. Entries live in HKEY_CLASSES_ROOT under
//   CLSID\{083863F1-70DE-11D0-BD40-00A0C911CE86}\Instance\{clsid}
//     FriendlyName, CLSID, Merit (number)
//     Pins\N            Name, Output, Rendered, ZeroAllowed, Many (numbers 0/1),
//                       ConnectsToFilter, ConnectsToPin
//     Pins\N\Types\M    MajorType, SubType
// The mapper is used on one thread at a time; the registry keeps itself whole across processes.
// Registry failures become E_FAIL.

#include "platform/media/filter_setup.h"
#include "platform/media/media_type.h"

#include <optional>
#include <vector>

namespace tuvi::registry {
class Registry;
}

namespace tuvi::media {

// The category the platform files its media filters under.
inline constexpr com::Guid CLSID_LegacyAmFilterCategory = guid("{083863F1-70DE-11D0-BD40-00A0C911CE86}");

class FilterMapper {
public:
    explicit FilterMapper(registry::Registry& registry);

    // Writes the filter's entries, replacing any earlier ones of its class.
    com::HRESULT RegisterFilter(const FilterSetup& filter);
    // Removes them; S_FALSE when there were none.
    com::HRESULT UnregisterFilter(const com::Guid& clsid);

    // The registered filters with an input pin that takes the major type and subtype of `type`,
    // above MERIT_DO_NOT_USE, highest merit first.
    com::HRESULT EnumMatchingFilters(const MediaType& type, std::vector<FilterSetup>& filters);
    // Every registered filter above MERIT_DO_NOT_USE, highest merit first, read in one pass.
    com::HRESULT EnumUsableFilters(std::vector<FilterSetup>& filters);
    // The entries of one class, as registered.
    std::optional<FilterSetup> find(const com::Guid& clsid);

private:
    registry::Registry& m_registry;
};

// Whether one of the filter's input pins takes the major type and subtype of `type`.
bool takes_type(const FilterSetup& filter, const MediaType& type);

}
