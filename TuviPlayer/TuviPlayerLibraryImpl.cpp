#include "TuviPlayer/TuviPlayerLibraryImpl.h"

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

const MemberTable<Impl>& Impl::members()
{
    static const MemberTable<Impl> table = [] {
        MemberTable<Impl> t("ITuviPlayerLibrary", IID_ITuviPlayerLibrary);
        t.set_error_source(base::utf8_to_utf16(k_player_prog_id));
        common::FormSurface::add_members(t);
        t.method("Play", dispid::Play, &Impl::Play);
        t.method("Pause", dispid::Pause, &Impl::Pause);
        t.method("Stop", dispid::Stop, &Impl::Stop);
        t.method("ToggleFullScreen", dispid::ToggleFullScreen, &Impl::ToggleFullScreen);
        t.method("ChangeSpeed", dispid::ChangeSpeed, &Impl::ChangeSpeed, { "N1", "N2" });
        t.method("SetPosition", dispid::SetPosition, &Impl::SetPosition, { "Position" });
        t.method("BookMark", dispid::BookMark, &Impl::BookMark);
        t.method("Record", dispid::Record, &Impl::Record, { "Param" });
        t.method("RecordStop", dispid::RecordStop, &Impl::RecordStop);
        t.method("ToggleCaption", dispid::ToggleCaption, &Impl::ToggleCaption);
        t.property("Mute", dispid::Mute, &Impl::get_Mute, &Impl::put_Mute);
        t.property("SAMIFileName", dispid::SAMIFileName, &Impl::get_SAMIFileName, &Impl::put_SAMIFileName);
        t.property("FileName", dispid::FileName, &Impl::get_FileName, &Impl::put_FileName);
        t.property("Volume", dispid::Volume, &Impl::get_Volume, &Impl::put_Volume);
        t.property("CurrentPosition", dispid::CurrentPosition, &Impl::get_CurrentPosition, &Impl::put_CurrentPosition);
        t.property("Duration", dispid::Duration, &Impl::get_Duration, &Impl::put_Duration);
        t.property("InitPlayerURL", dispid::InitPlayerURL, &Impl::get_InitPlayerURL, &Impl::put_InitPlayerURL);
        t.property("ContentsKey", dispid::ContentsKey, &Impl::get_ContentsKey, &Impl::put_ContentsKey);
        t.property("TBMDir", dispid::TBMDir, &Impl::get_TBMDir, &Impl::put_TBMDir);
        t.property("UseTime", dispid::UseTime, &Impl::get_UseTime, &Impl::put_UseTime);
        t.property("PlayState", dispid::PlayState, &Impl::get_PlayState, &Impl::put_PlayState);
        t.property("PlaySpeed", dispid::PlaySpeed, &Impl::get_PlaySpeed, &Impl::put_PlaySpeed);
        t.property("RecordMode", dispid::RecordMode, &Impl::get_RecordMode, &Impl::put_RecordMode);
        t.property("EnableFullScreen", dispid::EnableFullScreen, &Impl::get_EnableFullScreen,
            &Impl::put_EnableFullScreen);
        return t;
    }();
    return table;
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

HRESULT Impl::read_text(std::u16string* value, const std::string& text)
{
    return guard([&] { *value = base::ansi_to_utf16(text); });
}

HRESULT Impl::Play() { return guard([&] { controller().Play(); }); }
HRESULT Impl::Pause() { return guard([&] { controller().Pause(); }); }
HRESULT Impl::Stop() { return guard([&] { controller().Stop(); }); }
HRESULT Impl::ToggleFullScreen() { return guard([&] { controller().ToggleFullScreen(); }); }
HRESULT Impl::ChangeSpeed(int32_t N1, float N2) { return guard([&] { controller().ChangeSpeed(N1, N2); }); }
HRESULT Impl::SetPosition(int32_t Position) { return guard([&] { controller().SetPosition(Position); }); }
HRESULT Impl::BookMark() { return guard([&] { controller().BookMark(); }); }
HRESULT Impl::Record(const std::u16string& Param)
{
    return guard([&] { controller().Record(base::utf16_to_ansi(Param)); });
}
HRESULT Impl::RecordStop() { return guard([&] { controller().RecordStop(); }); }
HRESULT Impl::ToggleCaption() { return guard([&] { controller().ToggleCaption(); }); }

HRESULT Impl::get_Mute(int32_t* value) { return read(value, controller().model().mute()); }
HRESULT Impl::put_Mute(int32_t value)
{
    return write(dispid::Mute, [&] { controller().WriteMute(value); });
}

HRESULT Impl::get_SAMIFileName(std::u16string* value) { return read_text(value, controller().model().sami_file_name()); }
HRESULT Impl::put_SAMIFileName(const std::u16string& value)
{
    return write(dispid::SAMIFileName, [&] { controller().WriteSAMIFileName(base::utf16_to_ansi(value)); });
}

HRESULT Impl::get_FileName(std::u16string* value) { return read_text(value, controller().model().file_name()); }
HRESULT Impl::put_FileName(const std::u16string& value)
{
    return write(dispid::FileName, [&] { controller().WriteFileName(base::utf16_to_ansi(value)); });
}

HRESULT Impl::get_Volume(int32_t* value) { return read(value, controller().VolumePercent()); }
HRESULT Impl::put_Volume(int32_t value)
{
    return write(dispid::Volume, [&] { controller().WriteVolume(value); });
}

HRESULT Impl::get_CurrentPosition(int32_t* value) { return read(value, controller().model().current_position()); }
HRESULT Impl::put_CurrentPosition(int32_t value)
{
    return write(dispid::CurrentPosition, [&] { controller().WriteCurrentPosition(value); });
}

HRESULT Impl::get_Duration(int32_t* value) { return read(value, controller().model().duration()); }
HRESULT Impl::put_Duration(int32_t value)
{
    return write(dispid::Duration, [&] { controller().WriteDuration(value); });
}

HRESULT Impl::get_InitPlayerURL(std::u16string* value) { return read_text(value, controller().model().init_player_url()); }
HRESULT Impl::put_InitPlayerURL(const std::u16string& value)
{
    return write(dispid::InitPlayerURL, [&] { controller().WriteInitPlayerURL(base::utf16_to_ansi(value)); });
}

HRESULT Impl::get_ContentsKey(std::u16string* value) { return read_text(value, controller().model().contents_key()); }
HRESULT Impl::put_ContentsKey(const std::u16string& value)
{
    return write(dispid::ContentsKey, [&] { controller().WriteContentsKey(base::utf16_to_ansi(value)); });
}

HRESULT Impl::get_TBMDir(std::u16string* value) { return read_text(value, controller().model().tbm_dir()); }
HRESULT Impl::put_TBMDir(const std::u16string& value)
{
    return write(dispid::TBMDir, [&] { controller().WriteTBMDir(base::utf16_to_ansi(value)); });
}

HRESULT Impl::get_UseTime(int32_t* value) { return read(value, controller().model().use_time()); }
HRESULT Impl::put_UseTime(int32_t value)
{
    return write(dispid::UseTime, [&] { controller().WriteUseTime(value); });
}

HRESULT Impl::get_PlayState(int32_t* value) { return read(value, static_cast<int32_t>(controller().model().play_state())); }
HRESULT Impl::put_PlayState(int32_t) { return S_OK; }

HRESULT Impl::get_PlaySpeed(int32_t* value) { return read(value, controller().model().play_speed()); }
HRESULT Impl::put_PlaySpeed(int32_t) { return S_OK; }

HRESULT Impl::get_RecordMode(int32_t* value) { return read(value, static_cast<int32_t>(controller().model().record_mode())); }
HRESULT Impl::put_RecordMode(int32_t) { return S_OK; }

HRESULT Impl::get_EnableFullScreen(int32_t* value) { return read(value, controller().model().enable_full_screen()); }
HRESULT Impl::put_EnableFullScreen(int32_t) { return S_OK; }

const PropertyMap& Impl::property_map() const
{
    static const PropertyMap map {
        { u"Mute", dispid::Mute },
        { u"SAMIFileName", dispid::SAMIFileName },
        { u"FileName", dispid::FileName },
        { u"Volume", dispid::Volume },
        { u"PlayState", dispid::PlayState },
        { u"CurrentPosition", dispid::CurrentPosition },
        { u"Duration", dispid::Duration },
        { u"InitPlayerURL", dispid::InitPlayerURL },
        { u"ContentsKey", dispid::ContentsKey },
        { u"TBMDir", dispid::TBMDir },
        { u"UseTime", dispid::UseTime },
        { u"PlaySpeed", dispid::PlaySpeed },
        { u"RecordMode", dispid::RecordMode },
        { u"EnableFullScreen", dispid::EnableFullScreen },
    };
    return map;
}

const ClassInfo& Impl::class_info() const
{
    static const ClassInfo info { u"TuviPlayerLibrary", CLSID_TuviPlayerLibrary, &members().info(),
        &event_interface(), form_enumerations() };
    return info;
}

}
