/*
 * Defines the bookmark control's automation members. A static table names each property and method
 * of ITuviBookmarkControl with its dispatch id. Alongside it are the OnSelect event interface, the
 * class registration and the member bodies, each of which forwards to the form. Getters and
 * methods run inside guard, and the persisted setters run inside write with their dispatch id.
 * Strings are converted between UTF-16 and the form's ANSI text on every call.
 */
#include "TuviNewBookmark/automation_object.h"

#include "common/control_registration.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"

namespace tuvi::bookmark {

using namespace tuvi::com;

const MemberTable<TTuviBookmarkControlImpl>& TTuviBookmarkControlImpl::members()
{
    using Impl = TTuviBookmarkControlImpl;
    // Built once on first use by the lambda and shared by every instance; the form surface's
    // members go in before the control's own.
    static const MemberTable<Impl> table = [] {
        MemberTable<Impl> t("ITuviBookmarkControl", IID_ITuviBookmarkControl);
        t.set_error_source(CLSID_TuviBookmarkControl.to_u16string());
        common::FormSurface::add_members(t);
        t.property("Time", dispid::Time, &Impl::get_Time, &Impl::put_Time);
        t.property("BMFile", dispid::BMFile, &Impl::get_BMFile, &Impl::put_BMFile);
        t.property("MediaID", dispid::MediaID, &Impl::get_MediaID, &Impl::put_MediaID);
        t.property("TBMDir", dispid::TBMDir, &Impl::get_TBMDir, &Impl::put_TBMDir);
        t.property("BookmarkCount", dispid::BookmarkCount, &Impl::get_BookmarkCount, &Impl::put_BookmarkCount);
        // Named parameters in call order: FileName, then Time.
        t.method("BookMark", dispid::BookMark, &Impl::BookMark, { "FileName", "Time" });
        t.method("SaveBookMark", dispid::SaveBookMark, &Impl::SaveBookMark);
        t.method("Scrolling", dispid::Scrolling, &Impl::Scrolling, { "Param1" });
        t.method("LoadBookMark", dispid::LoadBookMark, &Impl::LoadBookMark);
        return t;
    }();
    return table;
}

const InterfaceInfo& TTuviBookmarkControlImpl::event_interface()
{
    static const InterfaceInfo info = common::form_event_interface(u"ITuviBookmarkControlEvents",
        DIID_ITuviBookmarkControlEvents, { describe_method<>("OnSelect", dispid::OnSelect) });
    return info;
}

ClassRegistration TTuviBookmarkControlImpl::registration()
{
    return common::control_registration(CLSID_TuviBookmarkControl, k_bookmark_prog_id, "TuviBookmarkControl Control",
        TypeLibrary { LIBID_TuviBookmark, "1.0", "TuviBookmark Library" }, creator<TTuviBookmarkControlImpl>());
}

TTuviBookmarkControlImpl::TTuviBookmarkControlImpl()
    : ControlObject(no_sink_limit)
{
    // Each selection on the form raises OnSelect with no arguments to the connected sinks.
    form().on_select = [this] { events().raise(dispid::OnSelect); };
}

HRESULT TTuviBookmarkControlImpl::get_Time(int32_t* value) { return read(value, form().Time()); }

// The setter ignores any value and returns S_OK, so Time can only be read from the form.
HRESULT TTuviBookmarkControlImpl::put_Time(int32_t) { return S_OK; }

HRESULT TTuviBookmarkControlImpl::get_BMFile(std::u16string* value)
{
    return guard([&] { *value = base::ansi_to_utf16(form().BMFile()); });
}

HRESULT TTuviBookmarkControlImpl::put_BMFile(const std::u16string& value)
{
    // The value is narrowed to ANSI before it reaches the form, and write is given BMFile's
    // dispatch id for the property-write protocol.
    return write(dispid::BMFile, [&] { form().set_BMFile(base::utf16_to_ansi(value)); });
}

HRESULT TTuviBookmarkControlImpl::get_MediaID(std::u16string* value)
{
    return guard([&] { *value = base::ansi_to_utf16(form().MediaID()); });
}

HRESULT TTuviBookmarkControlImpl::put_MediaID(const std::u16string& value)
{
    return write(dispid::MediaID, [&] { form().set_MediaID(base::utf16_to_ansi(value)); });
}

HRESULT TTuviBookmarkControlImpl::get_TBMDir(std::u16string* value)
{
    return guard([&] { *value = base::ansi_to_utf16(form().TBMDir()); });
}

HRESULT TTuviBookmarkControlImpl::put_TBMDir(const std::u16string& value)
{
    return write(dispid::TBMDir, [&] { form().set_TBMDir(base::utf16_to_ansi(value)); });
}

HRESULT TTuviBookmarkControlImpl::get_BookmarkCount(int32_t* value) { return read(value, form().BookmarkCount()); }

// Like put_Time, the value is ignored and S_OK returned; the count comes only from the form.
HRESULT TTuviBookmarkControlImpl::put_BookmarkCount(int32_t) { return S_OK; }

HRESULT TTuviBookmarkControlImpl::BookMark(const std::u16string& FileName, int32_t Time)
{
    // FileName is narrowed to ANSI; Time is passed through unchanged.
    return guard([&] { form().BookMark(base::utf16_to_ansi(FileName), Time); });
}

HRESULT TTuviBookmarkControlImpl::SaveBookMark()
{
    return guard([&] { form().SaveBookMark(); });
}

HRESULT TTuviBookmarkControlImpl::Scrolling(int32_t Param1)
{
    return guard([&] { form().Scrolling(Param1); });
}

HRESULT TTuviBookmarkControlImpl::LoadBookMark()
{
    return guard([&] { form().LoadBookMark(); });
}

const PropertyMap& TTuviBookmarkControlImpl::property_map() const
{
    // Only the five properties are listed; Time and BookmarkCount pass through setters that ignore
    // the value, so only BMFile, MediaID and TBMDir change the form when restored.
    static const PropertyMap map { { u"Time", dispid::Time }, { u"BMFile", dispid::BMFile },
        { u"MediaID", dispid::MediaID }, { u"TBMDir", dispid::TBMDir }, { u"BookmarkCount", dispid::BookmarkCount } };
    return map;
}

const ClassInfo& TTuviBookmarkControlImpl::class_info() const
{
    // Built once; it points at the member table's info and the event interface, both function
    // statics too, so the pointers stay valid for the program's life.
    static const ClassInfo info { u"TuviBookmarkControl", CLSID_TuviBookmarkControl, &members().info(),
        &event_interface() };
    return info;
}

}
