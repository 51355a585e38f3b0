#pragma once

// ControlObject<Impl, Dual, ControlForm>: what every control's automation object is built on. It
// owns the control's form (made with the object, destroyed with it, its OnCreate raised once when
// the object is complete), the property-change sinks, the event source of the control's event
// interface and the link that raises the standard form events there; it serves the standard form
// surface, connection points, property-bag persistence, object safety, error information and
// IOleWindow (the form a container places in the control's box). A
// control names its own members, events, property map and class:
//
//     class TTuviBookmarkControlImpl final
//         : public common::ControlObject<TTuviBookmarkControlImpl, ITuviBookmarkControl, TTuviBookmarkControl> {
//         static const com::MemberTable<TTuviBookmarkControlImpl>& members();  // its error source too
//         static const com::InterfaceInfo& event_interface();
//         HRESULT put_TBMDir(const std::u16string& v) override
//         { return write(dispid::TBMDir, [&] { form().set_TBMDir(...); }); }
//     };
//
// guard() runs a member under the automation guard with the member table's error source; write()
// runs a persisted property's write through the property-write protocol inside that guard; read()
// is the whole of a getter that cannot fail. Made on the UI thread, with a current loop; every call
// and event stays on that thread.

#include "common/form_events.h"
#include "common/form_surface.h"
#include "common/property_write.h"

#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/event_source.h"
#include "platform/com/guard.h"
#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/com/object_safety.h"
#include "platform/com/property_bag.h"
#include "platform/com/property_notify.h"
#include "platform/browser/ole_window.h"

#include <utility>
#include <vector>

namespace tuvi::common {

template <class Impl, class Dual, class ControlForm>
class ControlObject
    : public com::Object<com::Dispatch<Impl, Dual>, com::ConnectionPointContainer, com::PersistPropertyBag,
          com::ObjectSafety<Dual>, com::SupportErrorInfo<Dual>, com::ProvideClassInfo, browser::OleWindow>,
      public FormSurface {
public:
    // The form behind the surface: what a container shows and the mouse acts on.
    ControlForm& form() { return m_form; }

protected:
    // At most `sink_limit` event sinks at a time; the form is made from `form_args`.
    template <class... FormArgs>
    explicit ControlObject(size_t sink_limit, FormArgs&&... form_args)
        : m_form(std::forward<FormArgs>(form_args)...)
        , m_events(*this->unknown(), Impl::event_interface(), sink_limit)
    {
        m_form.finish_create();
    }

    template <class Body>
    com::HRESULT guard(Body&& body)
    {
        return com::guarded(Impl::members().error_source(), std::forward<Body>(body));
    }

    template <class Work>
    com::HRESULT write(com::DISPID id, Work&& work)
    {
        return guard([&] { return write_property(m_sinks, id, work); });
    }

    template <class T, class Stored>
    static com::HRESULT read(T* value, Stored&& stored)
    {
        *value = std::forward<Stored>(stored);
        return com::S_OK;
    }

    com::EventSource& events() { return m_events; }

    ui::Form& surface_form() override { return m_form; }
    ui::Form& window_form() override { return m_form; }
    com::PropertyNotifier& property_sinks() override { return m_sinks; }
    std::vector<com::IConnectionPoint*> connection_points() override { return { &m_events, &m_sinks }; }

private:
    ControlForm m_form;
    com::PropertyNotifier m_sinks { *this->unknown() };
    com::EventSource m_events;
    FormEventLink m_form_events { m_form, m_events };
};

}
