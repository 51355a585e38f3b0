#include "platform/image/jpeg_errors.h"

#include <jerror.h>

namespace tuvi::image {

namespace {

JpegErrors& errors_of(j_common_ptr info)
{
    return *reinterpret_cast<JpegErrors*>(info->err);
}

[[noreturn]] void stop(j_common_ptr info)
{
    JpegErrors& errors = errors_of(info);
    info->err->format_message(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings about markers and metadata; the pixels are as the picture's writer meant them.
bool is_harmless(int code)
{
    return code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC || code == JWRN_EXTRANEOUS_DATA
        || code == JWRN_JFIF_MAJOR;
}

void on_message(j_common_ptr info, int level)
{
    constexpr int warning = -1; // levels 0 and up are trace messages
    if (level == warning && !is_harmless(info->err->msg_code))
        stop(info);
}

}

jpeg_error_mgr* install_jpeg_errors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stop;
    errors.manager.emit_message = on_message;
    return &errors.manager;
}

}
