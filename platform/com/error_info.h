#pragma once

// The calling thread's error information: what the last failing automation call says about its
// failure (description, source, interface). A member that fails sets it and returns a failure;
// the caller takes it with get_error_info() after asking ISupportErrorInfo whether the interface
// it called sets it at all. The state is per thread and shared by every library of the process.

#include "platform/com/dispatch.h"

#include <optional>
#include <string>

namespace tuvi::com {

struct ErrorInfo {
    std::u16string description;
    std::u16string source; // a ProgID or CLSID text: who failed
    Guid iid; // the interface whose member failed
};

void set_error_info(ErrorInfo info);
void clear_error_info();
// Takes the thread's error information, leaving none, as the platform's GetErrorInfo does.
std::optional<ErrorInfo> get_error_info();
// Looks at it, leaving it in place; null when there is none.
const ErrorInfo* peek_error_info();

inline constexpr Guid IID_ISupportErrorInfo = guid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

class ISupportErrorInfo : public IUnknown {
public:
    static constexpr const Guid& iid = IID_ISupportErrorInfo;

    // S_OK when members of `iid` set error information on failure, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(const Guid& iid) = 0;
};

// ISupportErrorInfo for an object whose dual interface Dual (and so its IDispatch) sets error
// information; for Object<...>.
template <class Dual>
class SupportErrorInfo : public ISupportErrorInfo {
public:
    using Interface = ISupportErrorInfo;

    HRESULT InterfaceSupportsErrorInfo(const Guid& iid) override
    {
        return iid == Dual::iid || iid == IID_IDispatch ? S_OK : S_FALSE;
    }
};

}
