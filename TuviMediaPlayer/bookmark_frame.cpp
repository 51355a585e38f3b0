/*
 * Copies the picture on screen, with its media time, into the shared block named by a lecture's
 * key. The constructor opens the block and its mutex once, with the block sized for the largest
 * allowed picture. place() then writes each bookmark under that mutex.
 */
#include "TuviMediaPlayer/bookmark_frame.h"

#include "common/frame_block_writer.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

namespace tuvi::mediaplayer {

BookmarkFrame::BookmarkFrame(const std::string& key)
    : m_block(kernel::NamedMapping::create_or_open(key, common::frame_block_size(max_width, max_height)))
    , m_mutex(kernel::NamedMutex::create_or_open(key))
{
}

BookmarkFrame::~BookmarkFrame() = default;

bool BookmarkFrame::place(const VideoFrame& picture)
{
    return common::place_frame_picture(*m_block, *m_mutex, image::Bitmap(picture.width, picture.height, picture.rgb),
                                static_cast<uint32_t>(picture.time_ms));
}

}
