/*
 * Keeps filter registrations as registry keys under the category's Instance key, one key per
 * class, named by the text of its identifier. RegisterFilter and UnregisterFilter write or delete
 * the whole tree of one class. EnumUsableFilters reads every class above MERIT_DO_NOT_USE into
 * FilterSetup values through read_filter and read_pin, and EnumMatchingFilters narrows that list
 * with takes_type. Missing or malformed values read back as defaults instead of failing, and
 * registry exceptions in the writing and listing calls become E_FAIL.
 */
#include "platform/media/filter_mapper.h"

#include "platform/base/text.h"
#include "platform/media/media_errors.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace tuvi::media {

using registry::Hive;
using registry::Key;

namespace {

const std::string k_instances = "CLSID\\" + CLSID_LegacyAmFilterCategory.to_string() + "\\Instance";

std::string instance_key(const com::Guid& clsid) { return k_instances + "\\" + clsid.to_string(); }

// A missing value and text that does not parse both give the null identifier; for a SubType that
// means CLSID_NULL, which takes_type counts as any subtype.
com::Guid guid_value(const Key& key, const char* name)
{
    const std::optional<std::string> text = key.get_string(name);
    return text ? com::Guid::parse(std::string_view(*text)).value_or(com::Guid {}) : com::Guid {};
}

std::u16string text_value(const Key& key, const char* name)
{
    return base::utf8_to_utf16(key.get_string(name).value_or(""));
}

// Any nonzero number reads as true and a missing one as false, matching the 0/1 that write_pin
// stores.
bool flag_value(const Key& key, const char* name) { return key.get_dword(name).value_or(0) != 0; }

void write_pin(Key pin, const PinSetup& setup)
{
    pin.set_string("Name", base::utf16_to_utf8(setup.strName));
    pin.set_dword("Output", setup.bOutput);
    pin.set_dword("Rendered", setup.bRendered);
    pin.set_dword("ZeroAllowed", setup.bZero);
    pin.set_dword("Many", setup.bMany);
    pin.set_string("ConnectsToFilter", setup.clsConnectsToFilter.to_string());
    pin.set_string("ConnectsToPin", base::utf16_to_utf8(setup.strConnectsToPin));
    // Types are numbered subkeys Types\0, Types\1, and so on, in the order of lpMediaType.
    for (std::size_t m = 0; m < setup.lpMediaType.size(); ++m) {
        Key type = pin.create_subkey("Types\\" + std::to_string(m));
        type.set_string("MajorType", setup.lpMediaType[m].clsMajorType.to_string());
        type.set_string("SubType", setup.lpMediaType[m].clsMinorType.to_string());
    }
}

PinSetup read_pin(const Key& pin)
{
    PinSetup setup;
    setup.strName = text_value(pin, "Name");
    setup.bOutput = flag_value(pin, "Output");
    setup.bRendered = flag_value(pin, "Rendered");
    setup.bZero = flag_value(pin, "ZeroAllowed");
    setup.bMany = flag_value(pin, "Many");
    setup.clsConnectsToFilter = guid_value(pin, "ConnectsToFilter");
    setup.strConnectsToPin = text_value(pin, "ConnectsToPin");
    if (std::optional<Key> types = pin.open_subkey("Types"))
        for (const std::string& name : types->subkeys())
            if (std::optional<Key> type = types->open_subkey(name))
                setup.lpMediaType.push_back({ guid_value(*type, "MajorType"), guid_value(*type, "SubType") });
    return setup;
}

FilterSetup read_filter(const Key& instance)
{
    FilterSetup setup;
    setup.clsID = guid_value(instance, "CLSID");
    setup.strName = text_value(instance, "FriendlyName");
    // An entry without a Merit number reads as MERIT_DO_NOT_USE, so EnumUsableFilters leaves it
    // out.
    setup.dwMerit = instance.get_dword("Merit").value_or(MERIT_DO_NOT_USE);
    if (std::optional<Key> pins = instance.open_subkey("Pins"))
        for (const std::string& name : pins->subkeys())
            if (std::optional<Key> pin = pins->open_subkey(name))
                setup.lpPin.push_back(read_pin(*pin));
    return setup;
}

}

// Only input pins count. The major types must be equal, and the listed subtype must be equal or
// CLSID_NULL: a pin listing (major A, CLSID_NULL) takes any subtype of A, while one listing (A,
// subtype S) takes only S.
bool takes_type(const FilterSetup& filter, const MediaType& type)
{
    return std::any_of(filter.lpPin.begin(), filter.lpPin.end(), [&](const PinSetup& pin) {
        return !pin.bOutput && std::any_of(pin.lpMediaType.begin(), pin.lpMediaType.end(), [&](const MediaTypeSetup& taken) {
            return taken.clsMajorType == type.majortype
                && (taken.clsMinorType == CLSID_NULL || taken.clsMinorType == type.subtype);
        });
    });
}

FilterMapper::FilterMapper(registry::Registry& registry)
    : m_registry(registry)
{
}

HRESULT FilterMapper::RegisterFilter(const FilterSetup& filter)
{
    try {
        const std::string path = instance_key(filter.clsID);
        // Deleting the old tree first leaves no stale subkeys: if a class was registered with
        // three pins and then with two, Pins\2 would otherwise survive and be read back.
        m_registry.delete_tree(Hive::classes_root, path);
        Key instance = m_registry.create_key(Hive::classes_root, path);
        instance.set_string("FriendlyName", base::utf16_to_utf8(filter.strName));
        instance.set_string("CLSID", filter.clsID.to_string());
        instance.set_dword("Merit", filter.dwMerit);
        for (std::size_t n = 0; n < filter.lpPin.size(); ++n)
            write_pin(instance.create_subkey("Pins\\" + std::to_string(n)), filter.lpPin[n]);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT FilterMapper::UnregisterFilter(const com::Guid& clsid)
{
    try {
        // delete_tree's result tells whether anything was there, which gives S_OK or S_FALSE.
        return m_registry.delete_tree(Hive::classes_root, instance_key(clsid)) ? S_OK : S_FALSE;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT FilterMapper::EnumUsableFilters(std::vector<FilterSetup>& filters)
{
    filters.clear();
    try {
        std::optional<Key> instances = m_registry.open_key(Hive::classes_root, k_instances);
        if (!instances)
            return S_OK;
        for (const std::string& name : instances->subkeys()) {
            std::optional<Key> instance = instances->open_subkey(name);
            // The merit is checked before the entry is read whole, so unusable classes cost no pin
            // reads.
            if (!instance || instance->get_dword("Merit").value_or(MERIT_DO_NOT_USE) <= MERIT_DO_NOT_USE)
                continue;
            filters.push_back(read_filter(*instance));
        }
    } catch (const std::exception&) {
        return E_FAIL;
    }
    // The sort is stable, so classes of equal merit keep the order in which the registry listed
    // them.
    std::stable_sort(filters.begin(), filters.end(),
        [](const FilterSetup& a, const FilterSetup& b) { return a.dwMerit > b.dwMerit; });
    return S_OK;
}

HRESULT FilterMapper::EnumMatchingFilters(const MediaType& type, std::vector<FilterSetup>& filters)
{
    const HRESULT result = EnumUsableFilters(filters);
    // Filtering runs even when the listing failed, and the listing's result is passed on
    // unchanged.
    std::erase_if(filters, [&](const FilterSetup& filter) { return !takes_type(filter, type); });
    return result;
}

std::optional<FilterSetup> FilterMapper::find(const com::Guid& clsid)
{
    std::optional<Key> instance = m_registry.open_key(Hive::classes_root, instance_key(clsid));
    if (!instance)
        return std::nullopt;
    return read_filter(*instance);
}

}
