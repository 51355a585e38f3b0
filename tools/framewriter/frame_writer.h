#pragma once

// What framewriter does, apart from its command line: places a picture into the shared frame
// block KEY, as the page's streaming player does when it is asked for a bookmark, and keeps the
// block (and its mutex) in existence for as long as the FrameWriter lives. The writing is the
// frame block's contract's own (contracts/frame_block.h); the pictures it writes have 24 bits per
// pixel. One thread.

#include "contracts/frame_block.h"
#include "platform/image/bitmap.h"

#include <cstdint>
#include <string>

namespace tuvi::tools {

class FrameWriter {
public:
    // Creates (or opens) the block and its mutex and writes `picture` with its media time under
    // the mutex. Throws tuvi::base::Error when the name is refused, the system refuses, a block of
    // that name already exists and is too small for the picture, or another program keeps its
    // mutex.
    FrameWriter(const std::string& key, const image::Bitmap& picture, uint32_t time_ms);

private:
    contracts::FrameBlockWriter m_block;
};

// A BMP or JPEG file, told apart by its first bytes. Throws tuvi::base::Error naming the file.
image::Bitmap read_picture(const std::string& file);

}
