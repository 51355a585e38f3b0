/*
 * Writes a picture into a shared frame block and reads pictures from disk. FrameWriter's
 * initializer creates or opens a block sized to the picture, then places it with its time, turning
 * a refused place into an Error naming the key. read_picture chooses the BMP or JPEG decoder by
 * the file's first two bytes.
 */
#include "tools/framewriter/frame_writer.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/format.h"
#include "platform/image/bmp.h"
#include "platform/image/jpeg.h"

namespace tuvi::tools {

FrameWriter::FrameWriter(const std::string& key, const image::Bitmap& picture, uint32_t time_ms)
    : m_block(key, picture.width(), picture.height())
{
    if (!m_block.place(picture, time_ms))
        throw base::Error(base::format("Another program has held the mutex of the frame block %s for too long; end it, "
                                       "or use another key.",
            key.c_str()));
}

image::Bitmap read_picture(const std::string& file)
{
    std::vector<uint8_t> bytes = base::read_file_bytes(file);
    // A file shorter than two bytes, including an empty one, falls through to the error.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return image::decode_bmp(bytes);
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return image::decode_jpeg(bytes);
    throw base::Error(base::format("%s is neither a BMP nor a JPEG picture.", base::path_for_message(file).c_str()));
}

}
