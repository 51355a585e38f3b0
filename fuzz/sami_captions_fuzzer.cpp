// Arbitrary bytes through the SAMI caption parser, as a lecture's server could send them. Whatever
// the markup, each caption keeps at most the stated length, the captions come in time order, and
// the caption found for a time is the last one started by then.

#include "TuviMediaPlayer/sami_captions.h"

#include <cstdlib>
#include <string_view>

using tuvi::mediaplayer::SamiCaptions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SamiCaptions captions = SamiCaptions::parse({ reinterpret_cast<const char*>(data), size });
    const auto& list = captions.captions();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].text.size() > SamiCaptions::k_max_caption_bytes || list[i].start_ms < 0)
            std::abort();
        if (i > 0 && list[i - 1].start_ms > list[i].start_ms)
            std::abort();
        std::optional<size_t> found = captions.index_at(list[i].start_ms);
        if (!found || list[*found].start_ms != list[i].start_ms)
            std::abort();
    }
    if (!list.empty() && captions.index_at(list.front().start_ms - 1))
        std::abort();
    return 0;
}
