#pragma once

// The bookmark control's automation object (TTuviBookmarkControlImpl): a thin layer that
// forwards every member of ITuviBookmarkControl to its form, raises OnSelect and the standard
// form events to the connected sinks, runs the writes of persisted properties through the
// property-write protocol, restores them from a property bag in property-map order (Time,
// BMFile, MediaID, TBMDir, BookmarkCount), and declares itself safe for scripting and for
// initialisation from a page's data. Every own member returns a failure as DISP_E_EXCEPTION with
// the failure's message, under the control's CLSID and interface.
//
// Made by the library's class factory (bookmark_library.cpp) or, in tests, with make<>(); it
// makes its form at once and destroys it with itself. UI thread only, with a current loop.

#include "TuviNewBookmark/TuviBookmarkUnit.h"
#include "TuviNewBookmark/bookmark_interface.h"
#include "common/form_events.h"
#include "common/form_surface.h"
#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/event_source.h"
#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/com/object_safety.h"
#include "platform/com/property_bag.h"
#include "platform/com/property_notify.h"
#include "platform/com/registration.h"
#include "platform/ui/ole_window.h"

namespace tuvi::bookmark {

class TTuviBookmarkControlImpl final
    : public com::Object<com::Dispatch<TTuviBookmarkControlImpl, ITuviBookmarkControl>,
          com::ConnectionPointContainer, com::PersistPropertyBag, com::ObjectSafety<ITuviBookmarkControl>,
          com::SupportErrorInfo<ITuviBookmarkControl>, com::ProvideClassInfo, ui::OleWindow>,
      public common::FormSurface {
public:
    static const com::MemberTable<TTuviBookmarkControlImpl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    TTuviBookmarkControlImpl();

    HRESULT get_Time(int32_t* value) override;
    HRESULT put_Time(int32_t value) override;
    HRESULT get_BMFile(std::u16string* value) override;
    HRESULT put_BMFile(const std::u16string& value) override;
    HRESULT get_MediaID(std::u16string* value) override;
    HRESULT put_MediaID(const std::u16string& value) override;
    HRESULT get_TBMDir(std::u16string* value) override;
    HRESULT put_TBMDir(const std::u16string& value) override;
    HRESULT get_BookmarkCount(int32_t* value) override;
    HRESULT put_BookmarkCount(int32_t value) override;
    HRESULT BookMark(const std::u16string& FileName, int32_t Time) override;
    HRESULT SaveBookMark() override;
    HRESULT Scrolling(int32_t Param1) override;
    HRESULT LoadBookMark() override;

    // The form behind the surface: what a container shows and the mouse acts on.
    TTuviBookmarkControl& form() { return m_form; }

protected:
    std::vector<com::IConnectionPoint*> connection_points() override;
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;
    ui::Form& surface_form() override { return m_form; }
    ui::Form& window_form() override { return m_form; }
    com::PropertyNotifier& property_sinks() override { return m_sinks; }

private:
    TTuviBookmarkControl m_form;
    com::PropertyNotifier m_sinks { *unknown() };
    com::EventSource m_events { *unknown(), event_interface() };
    common::FormEventLink m_form_events { m_form, m_events };
};

}
