#include "TuviMediaPlayer/automation_object.h"

#include "common/control_registration.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "speedfilter/stretch_setting.h"

#include <cmath>

namespace tuvi::mediaplayer {

using namespace tuvi::com;
using Impl = TTuviMediaPlayerImpl;

namespace {

// Windows Media Player's DisplaySize value for full screen.
constexpr int32_t k_display_full_screen = 3;

std::string utf8(const std::u16string& text)
{
    return base::utf16_to_utf8(text);
}

}

Impl::TTuviMediaPlayerImpl()
    : ControlObject(no_sink_limit)
{
    connect_reports();
}

void Impl::connect_reports()
{
    auto raise = [this](DISPID id, Variant value) {
        Variant args[] = { std::move(value) };
        events().raise(id, args);
    };
    form().on_position = [raise](int64_t ms) { raise(dispid::OnPosition, static_cast<int32_t>(ms)); };
    form().on_duration = [raise](int64_t ms) { raise(dispid::OnDuration, static_cast<int32_t>(ms)); };
    form().on_play_state = [raise](int32_t state) { raise(dispid::OnPlayState, state); };
    form().on_status = [raise](const std::string& text) { raise(dispid::OnStatus, base::utf8_to_utf16(text)); };
    form().on_full_screen = [raise](bool on) { raise(dispid::OnFullScreen, static_cast<int32_t>(on ? 1 : 0)); };
    form().on_bookmark = [this] { events().raise(dispid::OnBookmark); };
}

const MemberTable<Impl>& Impl::members()
{
    static const MemberTable<Impl> table = [] {
        MemberTable<Impl> t("ITuviMediaPlayer", IID_ITuviMediaPlayer);
        common::FormSurface::add_members(t);
        t.property("FileName", dispid::FileName, &Impl::get_FileName, &Impl::put_FileName);
        t.property("SAMIFileName", dispid::SAMIFileName, &Impl::get_SAMIFileName, &Impl::put_SAMIFileName);
        t.property("CurrentPosition", dispid::CurrentPosition, &Impl::get_CurrentPosition, &Impl::put_CurrentPosition);
        t.property("Volume", dispid::Volume, &Impl::get_Volume, &Impl::put_Volume);
        t.property("Mute", dispid::Mute, &Impl::get_Mute, &Impl::put_Mute);
        t.property("DisplaySize", dispid::DisplaySize, &Impl::get_DisplaySize, &Impl::put_DisplaySize);
        t.method("Play", dispid::Play, &Impl::Play);
        t.method("Pause", dispid::Pause, &Impl::Pause);
        t.method("Stop", dispid::Stop, &Impl::Stop);
        t.method("PlayPause", dispid::PlayPause, &Impl::PlayPause, { "Unused" });
        t.method("SetPosition", dispid::SetPosition, &Impl::SetPosition, { "Milliseconds" });
        t.method("SetVolume", dispid::SetVolume, &Impl::SetVolume, { "Volume" });
        t.method("ToggleMute", dispid::ToggleMute, &Impl::ToggleMute);
        t.method("ToggleFullScreen", dispid::ToggleFullScreen, &Impl::ToggleFullScreen);
        t.method("Bookmark", dispid::Bookmark, &Impl::Bookmark);
        t.property("MediaFile", dispid::MediaFile, &Impl::get_MediaFile, &Impl::put_MediaFile);
        t.property("WebScriptURL", dispid::WebScriptURL, &Impl::get_WebScriptURL, &Impl::put_WebScriptURL);
        t.property("ServerIP", dispid::ServerIP, &Impl::get_ServerIP, &Impl::put_ServerIP);
        t.property("ServerPort", dispid::ServerPort, &Impl::get_ServerPort, &Impl::put_ServerPort);
        t.property("MediaItem", dispid::MediaItem, &Impl::get_MediaItem, &Impl::put_MediaItem);
        t.property("AccessMode", dispid::AccessMode, &Impl::get_AccessMode, &Impl::put_AccessMode);
        t.method("ToggleCaption", dispid::ToggleCaption, &Impl::ToggleCaption);
        t.method("InitBookmark", dispid::InitBookmark, &Impl::InitBookmark, { "Key" });
        t.property("Rate", dispid::Rate, &Impl::get_Rate, &Impl::put_Rate);
        t.property("Position", dispid::Position, &Impl::get_Position);
        t.property("Duration", dispid::Duration, &Impl::get_Duration);
        t.property("PlayState", dispid::PlayState, &Impl::get_PlayState);
        t.property("HighQualityStretch", dispid::HighQualityStretch, &Impl::get_HighQualityStretch,
                   &Impl::put_HighQualityStretch);
        t.method("MP3Record", dispid::MP3Record, &Impl::MP3Record, { "Key" });
        t.method("VODRecord", dispid::VODRecord, &Impl::VODRecord, { "Key" });
        t.method("StopRecord", dispid::StopRecord, &Impl::StopRecord);
        t.property("RecordFolder", dispid::RecordFolder, &Impl::get_RecordFolder, &Impl::put_RecordFolder);
        t.property("Resume", dispid::Resume, &Impl::get_Resume, &Impl::put_Resume);
        t.set_error_source(base::utf8_to_utf16(k_prog_id));
        return t;
    }();
    return table;
}

const InterfaceInfo& Impl::event_interface()
{
    static const InterfaceInfo info = common::form_event_interface(u"ITuviMediaPlayerEvents",
        DIID_ITuviMediaPlayerEvents,
        { describe_method<int32_t>("OnPosition", dispid::OnPosition, { "Milliseconds" }),
            describe_method<int32_t>("OnDuration", dispid::OnDuration, { "Milliseconds" }),
            describe_method<int32_t>("OnPlayState", dispid::OnPlayState, { "State" }),
            describe_method<std::u16string>("OnStatus", dispid::OnStatus, { "Text" }),
            describe_method<int32_t>("OnFullScreen", dispid::OnFullScreen, { "FullScreen" }),
            describe_method<>("OnBookmark", dispid::OnBookmark) });
    return info;
}

ClassRegistration Impl::registration()
{
    return common::control_registration(CLSID_TuviMediaPlayer, k_prog_id, "TuviMediaPlayer Control",
        TypeLibrary { LIBID_TuviMediaPlayer, "1.0", "TuviMediaPlayer Library" }, creator<Impl>());
}

HRESULT Impl::get_FileName(std::u16string* value) { return read(value, base::utf8_to_utf16(form().MediaName())); }

HRESULT Impl::put_FileName(const std::u16string& value)
{
    return guard([&] { form().OpenMedia(utf8(value)); });
}

HRESULT Impl::get_SAMIFileName(std::u16string* value)
{
    return read(value, base::utf8_to_utf16(form().CaptionName()));
}

HRESULT Impl::put_SAMIFileName(const std::u16string& value)
{
    return guard([&] { form().OpenCaptions(utf8(value)); });
}

HRESULT Impl::get_CurrentPosition(double* value) { return read(value, form().PositionMs() / 1000.0); }

HRESULT Impl::put_CurrentPosition(double value)
{
    return guard([&] { form().SetPositionMs(std::llround(value * 1000)); });
}

HRESULT Impl::get_Volume(int32_t* value) { return read(value, form().Volume().hundredths_db()); }

HRESULT Impl::put_Volume(int32_t value)
{
    return guard([&] { form().Volume().set_hundredths_db(value); });
}

HRESULT Impl::get_Mute(int32_t* value) { return read(value, form().Volume().muted() ? 1 : 0); }

HRESULT Impl::put_Mute(int32_t value)
{
    return guard([&] { form().Volume().set_muted(value != 0); });
}

HRESULT Impl::get_DisplaySize(int32_t* value) { return read(value, form().FullScreen() ? k_display_full_screen : 0); }

HRESULT Impl::put_DisplaySize(int32_t value)
{
    return guard([&] { form().SetFullScreen(value == k_display_full_screen); });
}

HRESULT Impl::Play()
{
    return guard([&] { form().Play(); });
}

HRESULT Impl::Pause()
{
    return guard([&] { form().Pause(); });
}

HRESULT Impl::Stop()
{
    return guard([&] { form().Stop(); });
}

HRESULT Impl::PlayPause(int32_t)
{
    return guard([&] { form().PlayPause(); });
}

HRESULT Impl::SetPosition(int32_t ms)
{
    return guard([&] { form().SetPositionMs(ms); });
}

HRESULT Impl::SetVolume(int32_t volume)
{
    return guard([&] { form().Volume().set_percent(volume); });
}

HRESULT Impl::ToggleMute()
{
    return guard([&] { form().Volume().set_muted(!form().Volume().muted()); });
}

HRESULT Impl::ToggleFullScreen()
{
    return guard([&] { form().SetFullScreen(!form().FullScreen()); });
}

HRESULT Impl::Bookmark()
{
    return guard([&] { form().PlaceBookmark(); });
}

HRESULT Impl::get_MediaFile(std::u16string* value)
{
    return get_FileName(value);
}

HRESULT Impl::put_MediaFile(const std::u16string& value)
{
    return guard([&] { form().OpenMediaFile(utf8(value)); });
}

HRESULT Impl::get_WebScriptURL(std::u16string* value)
{
    return get_SAMIFileName(value);
}

HRESULT Impl::put_WebScriptURL(const std::u16string& value)
{
    return put_SAMIFileName(value);
}

HRESULT Impl::get_ServerIP(std::u16string* value) { return read(value, base::utf8_to_utf16(form().ServerIP())); }

HRESULT Impl::put_ServerIP(const std::u16string& value)
{
    return guard([&] { form().SetServerIP(utf8(value)); });
}

HRESULT Impl::get_ServerPort(int32_t* value) { return read(value, form().ServerPort()); }

HRESULT Impl::put_ServerPort(int32_t value)
{
    return guard([&] { form().SetServerPort(value); });
}

HRESULT Impl::get_MediaItem(int32_t* value) { return read(value, form().MediaItem()); }

HRESULT Impl::put_MediaItem(int32_t value)
{
    return guard([&] { form().SetMediaItem(value); });
}

HRESULT Impl::get_AccessMode(int32_t* value) { return read(value, form().AccessMode()); }

HRESULT Impl::put_AccessMode(int32_t value)
{
    return guard([&] { form().SetAccessMode(value); });
}

HRESULT Impl::ToggleCaption()
{
    return guard([&] { form().ToggleCaption(); });
}

HRESULT Impl::InitBookmark(const std::u16string& key)
{
    return guard([&] { form().InitBookmark(utf8(key)); });
}

HRESULT Impl::get_Rate(double* value) { return read(value, form().Rate()); }

HRESULT Impl::put_Rate(double value)
{
    return guard([&] { form().SetRate(value); });
}

HRESULT Impl::get_Position(int32_t* value) { return read(value, static_cast<int32_t>(form().PositionMs())); }

HRESULT Impl::get_Duration(int32_t* value) { return read(value, static_cast<int32_t>(form().DurationMs())); }

HRESULT Impl::get_PlayState(int32_t* value) { return read(value, form().PlayState()); }

HRESULT Impl::get_HighQualityStretch(int32_t* value)
{
    return read(value, speedfilter::high_quality_stretch_chosen() ? 1 : 0);
}

HRESULT Impl::put_HighQualityStretch(int32_t value)
{
    return guard([&] { speedfilter::choose_high_quality_stretch(value != 0); });
}

HRESULT Impl::MP3Record(const std::u16string& key)
{
    return guard([&] { form().StartRecording(RecordKind::Sound, utf8(key)); });
}

HRESULT Impl::VODRecord(const std::u16string& key)
{
    return guard([&] { form().StartRecording(RecordKind::Video, utf8(key)); });
}

HRESULT Impl::StopRecord()
{
    return guard([&] { form().StopRecording(); });
}

HRESULT Impl::get_RecordFolder(std::u16string* value)
{
    return read(value, base::utf8_to_utf16(form().Recording().folder().string()));
}

HRESULT Impl::put_RecordFolder(const std::u16string& value)
{
    return guard([&] { form().Recording().set_folder(utf8(value)); });
}

HRESULT Impl::get_Resume(int32_t* value) { return read(value, form().Resume() ? 1 : 0); }

HRESULT Impl::put_Resume(int32_t value)
{
    return guard([&] { form().SetResume(value != 0); });
}

const PropertyMap& Impl::property_map() const
{
    static const PropertyMap map {};
    return map;
}

const ClassInfo& Impl::class_info() const
{
    static const ClassInfo info { u"TuviMediaPlayer", CLSID_TuviMediaPlayer, &members().info(), &event_interface() };
    return info;
}

}
