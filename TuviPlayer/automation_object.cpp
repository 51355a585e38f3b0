#include "TuviPlayer/automation_object.h"

#include "common/control_registration.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"

#include <array>

namespace tuvi::player {

using namespace tuvi::com;

namespace {

using Impl = TTuviPlayerLibraryImpl;

// The player's own events: two texts passed by reference.
MemberInfo text_event(std::string_view name, DISPID id)
{
    return describe_method<std::u16string*, std::u16string*>(name, id, { "Param1", "Param2" });
}

std::vector<EnumInfo> form_enumerations()
{
    return {
        { u"TxActiveFormBorderStyle", GUID_TxActiveFormBorderStyle,
            { { u"afbNone", 0 }, { u"afbSingle", 1 }, { u"afbSunken", 2 }, { u"afbRaised", 3 } } },
        { u"TxPrintScale", GUID_TxPrintScale, { { u"poNone", 0 }, { u"poProportional", 1 }, { u"poPrintToFit", 2 } } },
        { u"TxMouseButton", GUID_TxMouseButton, { { u"mbLeft", 0 }, { u"mbRight", 1 }, { u"mbMiddle", 2 } } },
    };
}

}

const InterfaceInfo& Impl::event_interface()
{
    static const InterfaceInfo info = common::form_event_interface(u"ITuviPlayerLibraryEvents",
        DIID_ITuviPlayerLibraryEvents,
        {
            text_event("MediaEvent", dispid::MediaEvent),
            text_event("ScriptEvent", dispid::ScriptEvent),
            text_event("BookmarkEvent", dispid::BookmarkEvent),
        });
    return info;
}

ClassRegistration Impl::registration()
{
    return common::control_registration(CLSID_TuviPlayerLibrary, k_player_prog_id, "TuviPlayerLibrary Control",
        TypeLibrary { LIBID_TuviPlayerControl, "1.0", "TuviPlayerControl Library" }, creator<Impl>());
}

Impl::TTuviPlayerLibraryImpl(int event_base_port)
    : ControlObject(k_event_sink_limit, event_base_port)
{
    controller().on_media_event = [this](const std::string& p1, const std::string& p2) {
        raise_posted(dispid::MediaEvent, p1, p2);
    };
    controller().on_script_event = [this](const std::string& p1, const std::string& p2) {
        raise_posted(dispid::ScriptEvent, p1, p2);
    };
    controller().on_bookmark_event = [this](const std::string& p1, const std::string& p2) {
        raise_posted(dispid::BookmarkEvent, p1, p2);
    };
}

void Impl::raise_posted(DISPID id, const std::string& param1, const std::string& param2)
{
    // Passed by reference; what a sink writes back is not read.
    Variant first(base::ansi_to_utf16(param1));
    Variant second(base::ansi_to_utf16(param2));
    std::array args { Variant::by_ref(first), Variant::by_ref(second) };
    events().raise(id, args);
}

const ClassInfo& Impl::class_info() const
{
    static const ClassInfo info { u"TuviPlayerLibrary", CLSID_TuviPlayerLibrary, &members().info(),
        &event_interface(), form_enumerations() };
    return info;
}

}
