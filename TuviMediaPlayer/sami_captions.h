#pragma once

// Captions from a SAMI file: the texts of its SYNC blocks with their start times, as a player
// shows them under the picture. The first caption class of the file is the one shown (a SAMI file
// often carries one per language). Files in UTF-8 and in code page 949 are both read.
//
// The file comes from the lecture's server, so nothing in it may cost more than its size: parsing
// is linear in the bytes whatever the markup (a 50,000-line file parses in a fraction of a second,
// so it stays on the UI thread), and a caption keeps at most k_max_caption_bytes of text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::mediaplayer {

struct Caption {
    int64_t start_ms { 0 };
    // UTF-8, lines separated by '\n'; empty where the file clears the caption.
    std::string text;
};

class SamiCaptions {
public:
    // The most text one caption keeps (UTF-8 bytes, a cut one ending in "…"): several lines under
    // the picture at any width a player has; more could not show and would only cost its layout.
    static constexpr size_t k_max_caption_bytes = 1024;

    SamiCaptions() = default;
    // Parses the file's bytes; what is not SAMI gives no captions.
    static SamiCaptions parse(std::string_view bytes);

    // The caption showing at the time: the last one that started at or before it; empty before
    // the first.
    std::string text_at(int64_t ms) const;
    // Which caption shows at the time, as an index into captions(); nothing before the first.
    std::optional<size_t> index_at(int64_t ms) const;
    const std::vector<Caption>& captions() const { return m_captions; }

private:
    std::vector<Caption> m_captions;
};

}
