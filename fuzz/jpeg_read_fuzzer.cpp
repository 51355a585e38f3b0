// Arbitrary bytes through the JPEG reader. It must refuse them with tuvi::base::Error or decode
// them within the size limits, never crash, read past them or let libjpeg end the process.

#include "platform/base/error.h"
#include "platform/image/jpeg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tuvi::image;
    try {
        Bitmap bitmap = decode_jpeg({ data, size });
        if (int64_t(bitmap.width()) * bitmap.height() > Bitmap::max_decoded_pixels)
            std::abort();
    } catch (const tuvi::base::Error&) {
    }
    return 0;
}
