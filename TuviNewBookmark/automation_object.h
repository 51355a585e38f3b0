#pragma once

// The bookmark control's automation object (TTuviBookmarkControlImpl): a thin layer that
// forwards every member of ITuviBookmarkControl to its form, raises OnSelect and the standard
// form events to the connected sinks, runs the writes of persisted properties through the
// property-write protocol, restores them from a property bag in property-map order (Time,
// BMFile, MediaID, TBMDir, BookmarkCount), and declares itself safe for scripting and for
// initialisation from a page's data. Every own member returns a failure as DISP_E_EXCEPTION with
// the failure's message, under the control's CLSID and interface.
//
// Made by the library's class factory (library_exports.cpp) or, in tests, with make<>(); it
// makes its form at once and destroys it with itself. UI thread only, with a current loop.

#include "TuviNewBookmark/form.h"
#include "TuviNewBookmark/identities.h"
#include "common/control_object.h"
#include "platform/com/registration.h"

namespace tuvi::bookmark {

class TTuviBookmarkControlImpl final
    : public common::ControlObject<TTuviBookmarkControlImpl, ITuviBookmarkControl, TTuviBookmarkControl> {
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

protected:
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;
};

}
