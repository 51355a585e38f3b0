#pragma once

// The standard form events that begin each control's event interface, and the wiring that raises
// them from the form's own notifications at once (not deferred like a control's own events).
//
//   1 OnActivate, 2 OnClick, 3 OnCreate, 4 OnDblClick, 5 OnDestroy, 6 OnDeactivate,
//   10 OnKeyPress(Key: 16-bit, by reference), 15 OnPaint
//
// A sink of OnKeyPress may change the character; the form goes on with the changed one.

#include "platform/com/event_source.h"
#include "platform/com/member_table.h"
#include "platform/com/type_info.h"
#include "platform/ui/form.h"

#include <vector>

namespace tuvi::common {

inline constexpr com::DISPID k_on_key_press = 10;

// The standard events in declaration order, to start an event interface's description with.
std::vector<com::MemberInfo> form_events();

// A control's event interface: the standard events, then the control's own.
com::InterfaceInfo form_event_interface(std::u16string name, const com::Guid& iid,
    std::vector<com::MemberInfo> own_events);

// While it lives, the form's activate, click, create, double-click, destroy, deactivate,
// key-press and paint notifications raise events 1 to 15 on `events`. A control declares it after
// its form and event source, so it goes first: a control being destroyed raises nothing to its
// sinks (its reference count is already spent), and the form never calls into a dead source.
class FormEventLink {
public:
    FormEventLink(ui::Form& form, com::EventSource& events);
    ~FormEventLink();
    FormEventLink(const FormEventLink&) = delete;
    FormEventLink& operator=(const FormEventLink&) = delete;

private:
    ui::Form& m_form;
};

}
