#include "platform/ui/component.h"

#include "platform/base/error.h"

#include <algorithm>

namespace tuvi::ui {

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}

Component::Component(Component* owner)
    : m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

Component::~Component()
{
    mark_destroying();
    while (!m_components.empty())
        delete m_components.back();
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

void Component::set_name(std::string name)
{
    if (m_owner && !name.empty()) {
        Component* other = m_owner->find_component(name);
        if (other && other != this)
            throw base::Error("A component named " + name + " already exists.");
    }
    m_name = std::move(name);
}

bool Component::being_destroyed() const
{
    return m_destroying || (m_owner && m_owner->being_destroyed());
}

Component* Component::find_component(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    auto found = std::find_if(m_components.begin(), m_components.end(),
        [&](const Component* component) { return same_name(component->name(), name); });
    return found == m_components.end() ? nullptr : *found;
}

}
