// Arbitrary bytes through the BMP reader. It must refuse them with tuvi::base::Error or decode
// them, never read past them; whatever it decodes must survive a write and a second read intact.

#include "platform/base/error.h"
#include "platform/image/bmp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tuvi::image;
    try {
        Bitmap bitmap = decode_bmp({ data, size });
        if (decode_bmp(encode_bmp(bitmap)) != bitmap)
            std::abort();
    } catch (const tuvi::base::Error&) {
    }
    return 0;
}
