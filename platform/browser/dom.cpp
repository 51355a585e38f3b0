/*
 * Looks up the page's shared document. Elements are found by id with a linear search that returns
 * the first match, object controls by their outline key in a map, and attribute values by name on
 * one element.
 */
#include "platform/browser/dom.h"

#include <algorithm>

namespace tuvi::browser {

std::optional<size_t> Dom::index_of_id(std::string_view id) const
{
    auto found = std::find_if(m_elements.begin(), m_elements.end(), [&](const PageElement& e) { return e.id == id; });
    if (found == m_elements.end())
        return std::nullopt;
    return static_cast<size_t>(found - m_elements.begin());
}

void Dom::add_object(int key, com::ComPtr<com::IDispatch> object)
{
    // A second call with the same key replaces the control held before.
    m_objects[key] = std::move(object);
}

com::IDispatch* Dom::object(int key) const
{
    auto found = m_objects.find(key);
    return found == m_objects.end() ? nullptr : found->second.get();
}

std::optional<std::string_view> attribute_of(const PageElement& element, std::string_view name)
{
    for (const auto& [attribute, value] : element.attributes) {
        if (attribute == name)
            return value;
    }
    return std::nullopt;
}

}
