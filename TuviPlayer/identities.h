#pragma once

// The automation identity and surface of the player control (library TuviPlayerControl.so, ProgID
// "TuviPlayerControl.TuviPlayerLibrary"): what a page or a container reaches it by. The dual
// interface ITuviPlayerLibrary begins with the standard form surface (DISPIDs 1 to 14 and the
// standard negative ones, served by common::FormSurface through dispatch); the control's own
// members below follow in the order of its call table, each property read before its write.
// Callers that load the library hold only this header.

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string>

namespace tuvi::player {

using com::DISPID;
using com::Guid;
using com::guid;
using com::HRESULT;

inline constexpr Guid LIBID_TuviPlayerControl = guid("{2AF751FE-AE0F-4ACE-9B4E-DEA5737355D3}");
inline constexpr Guid CLSID_TuviPlayerLibrary = guid("{D272260F-D335-4198-B0E5-B22F61141D79}");
inline constexpr Guid IID_ITuviPlayerLibrary = guid("{6767AA7E-E7C1-43E0-9952-23ACE1F81E13}");
inline constexpr Guid DIID_ITuviPlayerLibraryEvents = guid("{30198874-AECC-4A48-AF6E-7510E800E0E7}");
// The enumerations of the type library, used by the standard form surface.
inline constexpr Guid GUID_TxActiveFormBorderStyle = guid("{DD0FE98B-F5E9-47B3-A066-BBA03BCEAC9F}");
inline constexpr Guid GUID_TxPrintScale = guid("{2D03F9DD-C6DF-4CE9-966F-CB1D81E9A35F}");
inline constexpr Guid GUID_TxMouseButton = guid("{32F80F36-39CE-4A90-AE7F-D3286000A5B1}");

inline constexpr const char* k_player_prog_id = "TuviPlayerControl.TuviPlayerLibrary";

namespace dispid {
inline constexpr DISPID Play = 15;
inline constexpr DISPID Pause = 16;
inline constexpr DISPID Stop = 17;
inline constexpr DISPID ToggleFullScreen = 18;
inline constexpr DISPID ChangeSpeed = 19;
inline constexpr DISPID SetPosition = 20;
inline constexpr DISPID BookMark = 21;
inline constexpr DISPID Record = 22;
inline constexpr DISPID RecordStop = 23;
inline constexpr DISPID ToggleCaption = 24;
inline constexpr DISPID Mute = 25;
inline constexpr DISPID SAMIFileName = 26;
inline constexpr DISPID FileName = 27;
inline constexpr DISPID Volume = 28;
inline constexpr DISPID PlayState = 29;
inline constexpr DISPID CurrentPosition = 30;
inline constexpr DISPID Duration = 31;
inline constexpr DISPID InitPlayerURL = 32;
inline constexpr DISPID ContentsKey = 33;
inline constexpr DISPID TBMDir = 34;
inline constexpr DISPID UseTime = 35;
inline constexpr DISPID PlaySpeed = 36;
inline constexpr DISPID RecordMode = 37;
inline constexpr DISPID EnableFullScreen = 38;
// Events of ITuviPlayerLibraryEvents, after the standard form events.
inline constexpr DISPID MediaEvent = 16;
inline constexpr DISPID ScriptEvent = 17;
inline constexpr DISPID BookmarkEvent = 18;
}

class ITuviPlayerLibrary : public com::IDispatch {
public:
    static constexpr const Guid& iid = IID_ITuviPlayerLibrary;

    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT ToggleFullScreen() = 0;
    // N1 0: speed N2; N1 1: scan at N2; any other N1: nothing.
    virtual HRESULT ChangeSpeed(int32_t N1, float N2) = 0;
    virtual HRESULT SetPosition(int32_t Position) = 0; // milliseconds
    virtual HRESULT BookMark() = 0;
    virtual HRESULT Record(const std::u16string& Param) = 0;
    virtual HRESULT RecordStop() = 0;
    virtual HRESULT ToggleCaption() = 0;
    virtual HRESULT get_Mute(int32_t* value) = 0;
    virtual HRESULT put_Mute(int32_t value) = 0;
    virtual HRESULT get_SAMIFileName(std::u16string* value) = 0;
    virtual HRESULT put_SAMIFileName(const std::u16string& value) = 0;
    virtual HRESULT get_FileName(std::u16string* value) = 0;
    virtual HRESULT put_FileName(const std::u16string& value) = 0;
    // 0..100.
    virtual HRESULT get_Volume(int32_t* value) = 0;
    virtual HRESULT put_Volume(int32_t value) = 0;
    virtual HRESULT get_CurrentPosition(int32_t* value) = 0; // milliseconds
    virtual HRESULT put_CurrentPosition(int32_t value) = 0;
    virtual HRESULT get_Duration(int32_t* value) = 0; // milliseconds
    virtual HRESULT put_Duration(int32_t value) = 0;
    virtual HRESULT get_InitPlayerURL(std::u16string* value) = 0;
    virtual HRESULT put_InitPlayerURL(const std::u16string& value) = 0;
    virtual HRESULT get_ContentsKey(std::u16string* value) = 0;
    virtual HRESULT put_ContentsKey(const std::u16string& value) = 0;
    virtual HRESULT get_TBMDir(std::u16string* value) = 0;
    virtual HRESULT put_TBMDir(const std::u16string& value) = 0;
    virtual HRESULT get_UseTime(int32_t* value) = 0; // seconds
    virtual HRESULT put_UseTime(int32_t value) = 0;
    // Writing the last four is accepted and ignored.
    virtual HRESULT get_PlayState(int32_t* value) = 0;
    virtual HRESULT put_PlayState(int32_t value) = 0;
    virtual HRESULT get_PlaySpeed(int32_t* value) = 0;
    virtual HRESULT put_PlaySpeed(int32_t value) = 0;
    virtual HRESULT get_RecordMode(int32_t* value) = 0;
    virtual HRESULT put_RecordMode(int32_t value) = 0;
    virtual HRESULT get_EnableFullScreen(int32_t* value) = 0;
    virtual HRESULT put_EnableFullScreen(int32_t value) = 0;
};

}
