#pragma once

// IDispatch: calling an object's members by DISPID, as script engines and containers do. Names are
// resolved without regard to case; arguments travel as Variants (variant.h) in their natural
// left-to-right order; GetTypeInfo describes the members (type_info.h).

#include "platform/com/unknown.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tuvi::com {

class Variant;
struct InterfaceInfo;

using DISPID = int32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
// Standard members of a control's form surface.
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_FONT = -512;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_CAPTION = -518;

// What a call asks of a member; also what each described member offers (type_info.h).
enum class InvokeKind : uint8_t {
    method = 1,
    property_get = 2,
    property_put = 4,
    property_put_ref = 8,
};

// What Invoke fills in when it returns DISP_E_EXCEPTION.
struct ExceptionInfo {
    std::u16string source;
    std::u16string description;
};

inline constexpr Guid IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");

class IDispatch : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IDispatch;

    // The DISPID of the member called `name` (any case); DISP_E_UNKNOWNNAME when there is none.
    virtual HRESULT GetIDsOfNames(std::u16string_view name, DISPID& id) = 0;

    // Calls member `id`. A property put takes the new value as its one argument. `result` may be
    // null when the caller wants no result; `exception` may be null. Failures:
    // DISP_E_MEMBERNOTFOUND (no such member, or not of that kind), DISP_E_BADPARAMCOUNT,
    // DISP_E_TYPEMISMATCH (an argument does not convert), DISP_E_EXCEPTION (the member failed; the
    // thread's error info and *exception say why), or whatever the member itself returns.
    virtual HRESULT Invoke(DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
        ExceptionInfo* exception)
        = 0;

    // The description of the interface this object dispatches, valid while the object lives;
    // E_NOTIMPL when it has none.
    virtual HRESULT GetTypeInfo(const InterfaceInfo*& info) = 0;
};

}
