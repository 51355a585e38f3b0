#pragma once

// TTuviMediaPlayerImpl: the native media player as the player page sees it, under the names
// Kinoplay and WMPPlayer. It owns the form TMediaPlayerForm and forwards each member to it, and
// raises the form's reports as the events OnPosition, OnDuration, OnPlayState, OnStatus and
// OnFullScreen, and OnBookmark once a bookmark frame is placed; the page passes them on to the
// player control through its event sender. Its properties are not persisted: the page sets them
// from script. Made by the library's class factory (or directly in tests) on the UI thread, with
// a current loop; every call and event stays on that thread.

#include "TuviMediaPlayer/form.h"
#include "TuviMediaPlayer/identities.h"

#include "common/control_object.h"
#include "platform/com/registration.h"

namespace tuvi::mediaplayer {

class TTuviMediaPlayerImpl final
    : public common::ControlObject<TTuviMediaPlayerImpl, ITuviMediaPlayer, TMediaPlayerForm> {
public:
    TTuviMediaPlayerImpl();

    static const com::MemberTable<TTuviMediaPlayerImpl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    HRESULT get_FileName(std::u16string* value) override;
    HRESULT put_FileName(const std::u16string& value) override;
    HRESULT get_SAMIFileName(std::u16string* value) override;
    HRESULT put_SAMIFileName(const std::u16string& value) override;
    HRESULT get_CurrentPosition(double* value) override;
    HRESULT put_CurrentPosition(double value) override;
    HRESULT get_Volume(int32_t* value) override;
    HRESULT put_Volume(int32_t value) override;
    HRESULT get_Mute(int32_t* value) override;
    HRESULT put_Mute(int32_t value) override;
    HRESULT get_DisplaySize(int32_t* value) override;
    HRESULT put_DisplaySize(int32_t value) override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT PlayPause(int32_t unused) override;
    HRESULT SetPosition(int32_t ms) override;
    HRESULT SetVolume(int32_t volume) override;
    HRESULT ToggleMute() override;
    HRESULT ToggleFullScreen() override;
    HRESULT Bookmark() override;
    HRESULT get_MediaFile(std::u16string* value) override;
    HRESULT put_MediaFile(const std::u16string& value) override;
    HRESULT get_WebScriptURL(std::u16string* value) override;
    HRESULT put_WebScriptURL(const std::u16string& value) override;
    HRESULT get_ServerIP(std::u16string* value) override;
    HRESULT put_ServerIP(const std::u16string& value) override;
    HRESULT get_ServerPort(int32_t* value) override;
    HRESULT put_ServerPort(int32_t value) override;
    HRESULT get_MediaItem(int32_t* value) override;
    HRESULT put_MediaItem(int32_t value) override;
    HRESULT get_AccessMode(int32_t* value) override;
    HRESULT put_AccessMode(int32_t value) override;
    HRESULT ToggleCaption() override;
    HRESULT InitBookmark(const std::u16string& key) override;
    HRESULT get_Rate(double* value) override;
    HRESULT put_Rate(double value) override;
    HRESULT get_Position(int32_t* value) override;
    HRESULT get_Duration(int32_t* value) override;
    HRESULT get_PlayState(int32_t* value) override;
    HRESULT get_HighQualityStretch(int32_t* value) override;
    HRESULT put_HighQualityStretch(int32_t value) override;
    HRESULT MP3Record(const std::u16string& key) override;
    HRESULT VODRecord(const std::u16string& key) override;
    HRESULT StopRecord() override;
    HRESULT get_RecordFolder(std::u16string* value) override;
    HRESULT put_RecordFolder(const std::u16string& value) override;
    HRESULT get_Resume(int32_t* value) override;
    HRESULT put_Resume(int32_t value) override;

protected:
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;

private:
    void connect_reports();
};

}
