#pragma once

// Captions from a SAMI file: the texts of its SYNC blocks with their start times, as a player
// shows them under the picture. The first caption class of the file is the one shown (a SAMI file
// often carries one per language). Files in UTF-8 and in code page 949 are both read.

#include <cstdint>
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
    SamiCaptions() = default;
    // Parses the file's bytes; what is not SAMI gives no captions.
    static SamiCaptions parse(std::string_view bytes);

    // The caption showing at the time: the last one that started at or before it; empty before
    // the first.
    std::string text_at(int64_t ms) const;
    const std::vector<Caption>& captions() const { return m_captions; }

private:
    std::vector<Caption> m_captions;
};

}
