// Small media inputs through the native player's open path: the bytes as a local file (a memory
// file, named through /proc) opened by MediaFile with the protocol rules and a deadline, and a few
// packets decoded; or, after a leading 'N', the bytes as a media name through locate_media. It
// must refuse with tuvi::base::Error or play within the pixel limit, never crash, hang or read past
// what is there; a name is only ever a regular local file or an http/https address.

#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_file.h"
#include "TuviMediaPlayer/media_name.h"
#include "platform/base/error.h"

#include <cstdlib>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tuvi::mediaplayer;

// Packets decoded from each input: enough to reach the decoders, few enough to keep runs short.
constexpr int k_packets = 16;

void check_name(const std::string& name)
{
    try {
        MediaLocation location = locate_media(name);
        if (location.remote)
            return;
        struct stat status {};
        if (location.url.rfind("file:", 0) != 0 || ::stat(location.url.c_str() + 5, &status) != 0 || !S_ISREG(status.st_mode))
            std::abort();
    } catch (const tuvi::base::Error&) {
    }
}

void open_bytes(const uint8_t* data, size_t size)
{
    int file = ::memfd_create("media", MFD_CLOEXEC);
    if (file < 0 || ::write(file, data, size) != static_cast<ssize_t>(size)) {
        ::close(file);
        return;
    }
    try {
        InterruptDeadline interrupt;
        MediaFile media(locate_media("/proc/self/fd/" + std::to_string(file)), interrupt,
                        { .open = std::chrono::seconds(2), .stall = std::chrono::seconds(2) });
        std::vector<VideoFrame> pictures;
        std::vector<AudioChunk> sound;
        for (int packet = 0; packet < k_packets && media.decode_next(pictures, sound); ++packet)
            for (const VideoFrame& picture : pictures)
                if (int64_t(picture.width) * picture.height > k_max_pixels)
                    std::abort();
    } catch (const tuvi::base::Error&) {
    } catch (const std::bad_alloc&) {
        // The player's decoding thread turns this into its "out of memory" status.
    }
    ::close(file);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] == 'N')
        check_name(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    else
        open_bytes(data, size);
    return 0;
}
