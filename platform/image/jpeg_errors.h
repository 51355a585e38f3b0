#pragma once

// How libjpeg's failures reach the JPEG coders. libjpeg reports an error through error_exit, which
// must not return: ours keeps the message and jumps back to the setjmp(errors.jump) that the coder
// made before its first libjpeg call. A warning that means the picture data is damaged or missing
// ends the call the same way, so a corrupt or truncated picture is an error rather than a picture
// patched with grey. Nothing is ever printed. Used by the coders on their caller's thread.
//
// The coder's function that calls setjmp must hold no object with a destructor, since the jump
// skips destructors; such objects live in a struct owned by its caller.

#include <csetjmp>
#include <cstdio> // jpeglib.h expects FILE and size_t to be declared

#include <jpeglib.h>

namespace tuvi::image {

struct JpegErrors {
    jpeg_error_mgr manager {}; // first: libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump {};
    char message[JMSG_LENGTH_MAX] {};
};

// Prepares `errors`; the result goes into the coder's `err` field before jpeg_create_*.
jpeg_error_mgr* install_jpeg_errors(JpegErrors& errors);

}
