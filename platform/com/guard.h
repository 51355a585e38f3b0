#pragma once

// The guard every automation member runs in: a C++ exception never crosses an interface. One that
// escapes becomes DISP_E_EXCEPTION, with the thread's error information (and the caller's
// ExceptionInfo, when given) describing it:
// - tuvi::base::Error: its message, converted from code page 949;
// - any other std::exception: what(), read as UTF-8;
// - anything else: a fixed text saying so.
// The source and interface come from the ErrorSource the caller names, so each control reports
// under its own name.
//
//     HRESULT Player::Play() { return guarded(k_error_source, [&] { m_form->Play(); }); }

#include "platform/com/dispatch.h"

#include <string>
#include <type_traits>
#include <utility>

namespace tuvi::com {

struct ErrorSource {
    std::u16string source;
    Guid iid;
};

// For use inside a catch block: records the exception being handled and returns DISP_E_EXCEPTION.
HRESULT report_exception(const ErrorSource& where, ExceptionInfo* exception = nullptr) noexcept;

// Runs `body` (returning HRESULT, or void for S_OK) under the guard.
template <class Body>
HRESULT guarded(const ErrorSource& where, Body&& body, ExceptionInfo* exception = nullptr) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            return S_OK;
        } else {
            return body();
        }
    } catch (...) {
        return report_exception(where, exception);
    }
}

}
