#pragma once

// The automation identity and surface of the bookmark control (library TuviBookmark.so, ProgID
// "TuviBookmark.TuviBookmarkControl"): what a page or a container reaches it by. The dual
// interface ITuviBookmarkControl begins with the standard form surface (DISPIDs 1 to 14 and the
// standard negative ones, served by common::FormSurface through dispatch); the control's own
// members below follow in the order of its call table. Callers that load the library hold only
// this header.

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string>

namespace tuvi::bookmark {

using com::DISPID;
using com::Guid;
using com::guid;
using com::HRESULT;

inline constexpr Guid LIBID_TuviBookmark = guid("{61E3C869-6C38-4C67-8FF5-D6415CF60A6D}");
inline constexpr Guid CLSID_TuviBookmarkControl = guid("{4F88CAC1-30A3-48DD-9606-2172BF23A940}");
inline constexpr Guid IID_ITuviBookmarkControl = guid("{C9D63A23-49AD-4E4B-BFDF-ED97DA582275}");
inline constexpr Guid DIID_ITuviBookmarkControlEvents = guid("{325B17CA-B271-462D-8C10-5F54F4E2FC45}");

inline constexpr const char* k_bookmark_prog_id = "TuviBookmark.TuviBookmarkControl";

namespace dispid {
inline constexpr DISPID Time = 15;
inline constexpr DISPID BMFile = 16;
inline constexpr DISPID MediaID = 17;
inline constexpr DISPID TBMDir = 18;
inline constexpr DISPID BookmarkCount = 19;
inline constexpr DISPID BookMark = 20;
inline constexpr DISPID SaveBookMark = 21;
inline constexpr DISPID Scrolling = 22;
inline constexpr DISPID LoadBookMark = 23;
// Event of ITuviBookmarkControlEvents, after the standard form events.
inline constexpr DISPID OnSelect = 7;
}

class ITuviBookmarkControl : public com::IDispatch {
public:
    static constexpr const Guid& iid = IID_ITuviBookmarkControl;

    // Milliseconds of the tile chosen last. Writing it is accepted and ignored.
    virtual HRESULT get_Time(int32_t* value) = 0;
    virtual HRESULT put_Time(int32_t value) = 0;
    // The bookmark file last written or opened; saving and loading overwrite what is written here.
    virtual HRESULT get_BMFile(std::u16string* value) = 0;
    virtual HRESULT put_BMFile(const std::u16string& value) = 0;
    // The lecture's identifier, part of the bookmark file's name.
    virtual HRESULT get_MediaID(std::u16string* value) = 0;
    virtual HRESULT put_MediaID(const std::u16string& value) = 0;
    // The bookmark folder; writing it makes its "temp" folder.
    virtual HRESULT get_TBMDir(std::u16string* value) = 0;
    virtual HRESULT put_TBMDir(const std::u16string& value) = 0;
    // The record count of the last save or load. Writing it is accepted and ignored.
    virtual HRESULT get_BookmarkCount(int32_t* value) = 0;
    virtual HRESULT put_BookmarkCount(int32_t value) = 0;
    // Adds a tile for the picture file at Time milliseconds.
    virtual HRESULT BookMark(const std::u16string& FileName, int32_t Time) = 0;
    virtual HRESULT SaveBookMark() = 0;
    // Places the strip at 2 - 4 x Param1 pixels.
    virtual HRESULT Scrolling(int32_t Param1) = 0;
    virtual HRESULT LoadBookMark() = 0;
};

}
