#include "platform/com/guard.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"

#include <exception>

namespace tuvi::com {

namespace {

std::u16string describe_current_exception()
{
    try {
        throw;
    } catch (const std::exception& error) {
        // tuvi::base::Error among them: its text is UTF-8 too.
        return base::utf8_to_utf16(error.what());
    } catch (...) {
        return u"An exception of unknown type escaped the member.";
    }
}

}

HRESULT report_exception(const ErrorSource& where, ExceptionInfo* exception) noexcept
{
    try {
        std::u16string description = describe_current_exception();
        if (exception)
            *exception = ExceptionInfo { where.source, description };
        set_error_info(ErrorInfo { std::move(description), where.source, where.iid });
    } catch (...) {
        clear_error_info();
    }
    return DISP_E_EXCEPTION;
}

}
