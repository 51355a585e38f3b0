#pragma once

// The player's side of the shared frame block: on a bookmark it places the picture showing, with
// its media time, into the block named by the lecture's key, under the block's mutex, for the
// player control to read when the page's 403 report arrives. The player holds block and mutex
// from initBookmark on, so they live until the player goes, whoever reads them meanwhile.
// UI thread only.

#include "TuviMediaPlayer/decoded_media.h"

#include <memory>
#include <string>

namespace tuvi::kernel {
class NamedMapping;
class NamedMutex;
}

namespace tuvi::mediaplayer {

class BookmarkFrame {
public:
    // Room for a picture of up to 3840 x 2160 at 24 bits; shared memory takes pages only where
    // they are written, so a smaller lecture costs only its own size.
    static constexpr int max_width = 3840;
    static constexpr int max_height = 2160;

    // Opens or creates the block and mutex `key`. Throws tuvi::base::Error for a key no block can
    // have or when the system refuses.
    explicit BookmarkFrame(const std::string& key);
    ~BookmarkFrame();
    BookmarkFrame(const BookmarkFrame&) = delete;
    BookmarkFrame& operator=(const BookmarkFrame&) = delete;

    // Writes the picture as 24-bit rows bottom-up with its time and marks the block ready; false,
    // writing nothing, when another program keeps the block's mutex too long. Throws
    // tuvi::base::Error when the picture does not fit the block.
    [[nodiscard]] bool place(const VideoFrame& picture);

private:
    std::unique_ptr<kernel::NamedMapping> m_block;
    std::unique_ptr<kernel::NamedMutex> m_mutex;
};

}
