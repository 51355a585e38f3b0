#pragma once

// The smallest control built the way the real ones are: a form, the standard surface and events,
// property-change sinks, and one member that fails. Plus sinks that record what they hear.

#include "common/form_events.h"
#include "common/form_surface.h"
#include "platform/base/error.h"
#include "platform/com/connection_point.h"
#include "platform/com/event_source.h"
#include "platform/com/object.h"
#include "tests/support/notify_sink.h"

#include <vector>

namespace tuvi::test {

inline constexpr com::Guid IID_ISurfaceControl = com::guid("{5B0D0E51-6C1A-4F55-9C55-0B7A3D1F2E01}");
inline constexpr com::Guid DIID_ISurfaceControlEvents = com::guid("{5B0D0E51-6C1A-4F55-9C55-0B7A3D1F2E02}");

class ISurfaceControl : public com::IDispatch {
public:
    static constexpr const com::Guid& iid = IID_ISurfaceControl;
};

class SurfaceControl final
    : public com::Object<com::Dispatch<SurfaceControl, ISurfaceControl>, com::ConnectionPointContainer>,
      public common::FormSurface {
public:
    static const com::MemberTable<SurfaceControl>& members()
    {
        static const com::MemberTable<SurfaceControl> table = [] {
            com::MemberTable<SurfaceControl> t("ISurfaceControl", IID_ISurfaceControl);
            t.set_error_source(u"Test.SurfaceControl");
            common::FormSurface::add_members(t);
            t.method("Fail", 15, &SurfaceControl::Fail);
            return t;
        }();
        return table;
    }

    static const com::InterfaceInfo& events_info()
    {
        static const com::InterfaceInfo info { u"ISurfaceControlEvents", DIID_ISurfaceControlEvents,
            common::form_events() };
        return info;
    }

    com::HRESULT Fail() { throw base::Error::from_ansi("\xC0\xE7\xBB\xFD failed"); } // "재생 failed"

    ui::Form m_form;
    com::PropertyNotifier m_sinks { *unknown() };
    com::EventSource m_events { *unknown(), events_info(), 5 };
    common::FormEventLink m_form_events { m_form, m_events };

protected:
    ui::Form& surface_form() override { return m_form; }
    com::PropertyNotifier& property_sinks() override { return m_sinks; }
    std::vector<com::IConnectionPoint*> connection_points() override { return { &m_events, &m_sinks }; }
};

// An event sink that records each event's DISPID and, for OnKeyPress, answers with m_new_key.
class RecordingEventSink final : public com::Object<com::IDispatch> {
public:
    com::HRESULT GetIDsOfNames(std::u16string_view, com::DISPID&) override { return com::DISP_E_UNKNOWNNAME; }
    com::HRESULT GetTypeInfo(const com::InterfaceInfo*&) override { return com::E_NOTIMPL; }
    com::HRESULT Invoke(com::DISPID id, com::InvokeKind, std::span<const com::Variant> args, com::Variant*,
        com::ExceptionInfo*) override
    {
        m_events.push_back(id);
        if (id == common::k_on_key_press && m_new_key)
            args[0].target() = com::Variant(static_cast<int16_t>(m_new_key));
        return com::S_OK;
    }

    std::vector<com::DISPID> m_events;
    int m_new_key { 0 };
};

}
