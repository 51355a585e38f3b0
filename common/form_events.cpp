#include "common/form_events.h"

#include <array>
#include <cstdint>

namespace tuvi::common {

namespace {

enum FormEvent : com::DISPID {
    on_activate = 1,
    on_click = 2,
    on_create = 3,
    on_dbl_click = 4,
    on_destroy = 5,
    on_deactivate = 6,
    on_paint = 15,
};

}

std::vector<com::MemberInfo> form_events()
{
    return {
        com::describe_method<>("OnActivate", on_activate),
        com::describe_method<>("OnClick", on_click),
        com::describe_method<>("OnCreate", on_create),
        com::describe_method<>("OnDblClick", on_dbl_click),
        com::describe_method<>("OnDestroy", on_destroy),
        com::describe_method<>("OnDeactivate", on_deactivate),
        com::describe_method<int16_t*>("OnKeyPress", k_on_key_press, { "Key" }),
        com::describe_method<>("OnPaint", on_paint),
    };
}

com::InterfaceInfo form_event_interface(std::u16string name, const com::Guid& iid,
    std::vector<com::MemberInfo> own_events)
{
    com::InterfaceInfo info { std::move(name), iid, form_events() };
    for (auto& event : own_events)
        info.members.push_back(std::move(event));
    return info;
}

FormEventLink::FormEventLink(ui::Form& form, com::EventSource& events)
    : m_form(form)
{
    auto raise = [&events](com::DISPID id) { return [&events, id] { events.raise(id); }; };
    form.on_activate = raise(on_activate);
    form.on_click = raise(on_click);
    form.on_create = raise(on_create);
    form.on_dbl_click = raise(on_dbl_click);
    form.on_destroy = raise(on_destroy);
    form.on_deactivate = raise(on_deactivate);
    form.on_paint = raise(on_paint);
    form.on_key_press = [&events](char& key) {
        com::Variant value(static_cast<int16_t>(static_cast<unsigned char>(key)));
        std::array args { com::Variant::by_ref(value) };
        events.raise(k_on_key_press, args);
        if (auto changed = value.to_i2())
            key = static_cast<char>(*changed);
    };
}

FormEventLink::~FormEventLink()
{
    m_form.on_activate = nullptr;
    m_form.on_click = nullptr;
    m_form.on_create = nullptr;
    m_form.on_dbl_click = nullptr;
    m_form.on_destroy = nullptr;
    m_form.on_deactivate = nullptr;
    m_form.on_paint = nullptr;
    m_form.on_key_press = nullptr;
}

}
