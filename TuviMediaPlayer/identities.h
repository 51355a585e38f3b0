#pragma once

// What the native media player's type library declares: the identities of the library, the
// control class and its two interfaces, the ProgID, the DISPIDs of its members and events, and its
// dual interface. The player page creates the control by its CLSID and uses it under the names the
// player control's statements address, Kinoplay and WMPPlayer: the interface carries the members of
// both, so one object serves either name.

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string>

namespace tuvi::mediaplayer {

using com::DISPID;
using com::Guid;
using com::guid;
using com::HRESULT;

inline constexpr Guid LIBID_TuviMediaPlayer = guid("{5333726C-07BC-4E21-9B41-E3BF31FEB228}");
inline constexpr Guid CLSID_TuviMediaPlayer = guid("{5CF73AEC-6BD4-4996-B1C8-FCF8288ABA2C}");
inline constexpr Guid IID_ITuviMediaPlayer = guid("{FBE16A4E-08C5-4003-A50F-20877D087F87}");
inline constexpr Guid DIID_ITuviMediaPlayerEvents = guid("{E536077B-0B63-4015-93D7-F3FC6E8247FA}");

inline constexpr const char* k_prog_id = "TuviMediaPlayer.TuviMediaPlayer";

namespace dispid {
// Windows Media Player's side.
inline constexpr DISPID FileName = 15;
inline constexpr DISPID SAMIFileName = 16;
inline constexpr DISPID CurrentPosition = 17;
inline constexpr DISPID Volume = 18;
inline constexpr DISPID Mute = 19;
inline constexpr DISPID DisplaySize = 20;
inline constexpr DISPID Play = 21;
inline constexpr DISPID Pause = 22;
inline constexpr DISPID Stop = 23;
// The streaming player's side.
inline constexpr DISPID PlayPause = 24;
inline constexpr DISPID SetPosition = 25;
inline constexpr DISPID SetVolume = 26;
inline constexpr DISPID ToggleMute = 27;
inline constexpr DISPID ToggleFullScreen = 28;
inline constexpr DISPID Bookmark = 29;
inline constexpr DISPID MediaFile = 30;
inline constexpr DISPID WebScriptURL = 31;
inline constexpr DISPID ServerIP = 32;
inline constexpr DISPID ServerPort = 33;
inline constexpr DISPID MediaItem = 34;
inline constexpr DISPID AccessMode = 35;
// What the player page's own functions use.
inline constexpr DISPID ToggleCaption = 36;
inline constexpr DISPID InitBookmark = 37;
inline constexpr DISPID Rate = 38;
inline constexpr DISPID Position = 39;
inline constexpr DISPID Duration = 40;
inline constexpr DISPID PlayState = 41;
inline constexpr DISPID HighQualityStretch = 42;
// Segment recording, which the page's MP3Record, VODRecord and StopRecord pass on.
inline constexpr DISPID MP3Record = 43;
inline constexpr DISPID VODRecord = 44;
inline constexpr DISPID StopRecord = 45;
inline constexpr DISPID RecordFolder = 46;
// Whether opening a media goes on where the learner left it.
inline constexpr DISPID Resume = 47;

// Events of ITuviMediaPlayerEvents, after the standard form events: the reports the page passes
// on to the player control.
inline constexpr DISPID OnPosition = 16;
inline constexpr DISPID OnDuration = 17;
inline constexpr DISPID OnPlayState = 18;
inline constexpr DISPID OnStatus = 19;
inline constexpr DISPID OnFullScreen = 20;
inline constexpr DISPID OnBookmark = 21;
}

// The control's own members, in the order of the interface's call table.
class ITuviMediaPlayer : public com::IDispatch {
public:
    static constexpr const Guid& iid = IID_ITuviMediaPlayer;

    // The media file (a path or a file: URL); writing it opens the file, stopped at its start.
    virtual HRESULT get_FileName(std::u16string* value) = 0;
    virtual HRESULT put_FileName(const std::u16string& value) = 0;
    // The SAMI caption file; writing it reads the captions.
    virtual HRESULT get_SAMIFileName(std::u16string* value) = 0;
    virtual HRESULT put_SAMIFileName(const std::u16string& value) = 0;
    // Seconds.
    virtual HRESULT get_CurrentPosition(double* value) = 0;
    virtual HRESULT put_CurrentPosition(double value) = 0;
    // Hundredths of a decibel, -5000 (silent) .. 0.
    virtual HRESULT get_Volume(int32_t* value) = 0;
    virtual HRESULT put_Volume(int32_t value) = 0;
    // 0 or 1.
    virtual HRESULT get_Mute(int32_t* value) = 0;
    virtual HRESULT put_Mute(int32_t value) = 0;
    // 3 is full screen, anything else the object's box.
    virtual HRESULT get_DisplaySize(int32_t* value) = 0;
    virtual HRESULT put_DisplaySize(int32_t value) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    // Pauses at the start.
    virtual HRESULT Stop() = 0;

    // Toggles play and pause; the argument is not used.
    virtual HRESULT PlayPause(int32_t unused) = 0;
    // Milliseconds.
    virtual HRESULT SetPosition(int32_t ms) = 0;
    // 0..100.
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HRESULT ToggleMute() = 0;
    virtual HRESULT ToggleFullScreen() = 0;
    // Places the picture showing, with its media time, into the frame block named by InitBookmark.
    virtual HRESULT Bookmark() = 0;
    // The streaming player's media: writing it opens the file like FileName.
    virtual HRESULT get_MediaFile(std::u16string* value) = 0;
    virtual HRESULT put_MediaFile(const std::u16string& value) = 0;
    // The streaming player's caption file: read like SAMIFileName.
    virtual HRESULT get_WebScriptURL(std::u16string* value) = 0;
    virtual HRESULT put_WebScriptURL(const std::u16string& value) = 0;
    // Streaming fields: kept and read back; a local file needs no server.
    virtual HRESULT get_ServerIP(std::u16string* value) = 0;
    virtual HRESULT put_ServerIP(const std::u16string& value) = 0;
    virtual HRESULT get_ServerPort(int32_t* value) = 0;
    virtual HRESULT put_ServerPort(int32_t value) = 0;
    virtual HRESULT get_MediaItem(int32_t* value) = 0;
    virtual HRESULT put_MediaItem(int32_t value) = 0;
    virtual HRESULT get_AccessMode(int32_t* value) = 0;
    virtual HRESULT put_AccessMode(int32_t value) = 0;

    virtual HRESULT ToggleCaption() = 0;
    // Names the frame block (and its mutex) that Bookmark writes.
    virtual HRESULT InitBookmark(const std::u16string& key) = 0;
    // Media seconds per second, on the speed filter's grid (0.5..8.0 in tenths).
    virtual HRESULT get_Rate(double* value) = 0;
    virtual HRESULT put_Rate(double value) = 0;
    // Milliseconds, read only.
    virtual HRESULT get_Position(int32_t* value) = 0;
    virtual HRESULT get_Duration(int32_t* value) = 0;
    // The play state as the player page reports it (0 not started, 2 playing, 3 paused, 5 stopped).
    virtual HRESULT get_PlayState(int32_t* value) = 0;
    // The user's choice of stretch (1 the higher-quality one, 0 the speed filter's own), kept in
    // the per-user registry; the speed filter takes it up when a stream starts.
    virtual HRESULT get_HighQualityStretch(int32_t* value) = 0;
    virtual HRESULT put_HighQualityStretch(int32_t value) = 0;

    // Opens a segment to record from the position showing: its sound as MP3, or its video and
    // sound as MP4. The key (the lecture's ContentsKey) names the file.
    virtual HRESULT MP3Record(const std::u16string& key) = 0;
    virtual HRESULT VODRecord(const std::u16string& key) = 0;
    // Ends the segment at the position showing; the file follows.
    virtual HRESULT StopRecord() = 0;
    // The folder recordings go to; "" for the user's default.
    virtual HRESULT get_RecordFolder(std::u16string* value) = 0;
    virtual HRESULT put_RecordFolder(const std::u16string& value) = 0;

    // Non-zero (the default): opening a media goes on where the learner left it; 0: from the start.
    virtual HRESULT get_Resume(int32_t* value) = 0;
    virtual HRESULT put_Resume(int32_t value) = 0;
};

}
