#include "platform/image/bmp.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/file_bytes.h"


namespace tuvi::image {

namespace {

constexpr size_t k_file_header_size = 14;
constexpr uint32_t k_info_header_size = 40;
constexpr size_t k_headers_size = k_file_header_size + k_info_header_size;
constexpr uint16_t k_bits_per_pixel = 24;
constexpr uint32_t k_uncompressed = 0; // BI_RGB

// Bytes of one stored row: 3 per pixel, padded to a multiple of 4.
constexpr uint64_t stored_row_size(uint64_t width)
{
    return (width * Bitmap::bytes_per_pixel + 3) / 4 * 4;
}

// Little-endian fields of a header that has already been checked to be all there.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(m_bytes[at] | m_bytes[at + 1] << 8); }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }

private:
    std::span<const uint8_t> m_bytes;
};

class FieldWriter {
public:
    explicit FieldWriter(std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    void u16(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value)
    {
        u16(static_cast<uint16_t>(value));
        u16(static_cast<uint16_t>(value >> 16));
    }

private:
    std::vector<uint8_t>& m_bytes;
};

static_assert(stored_row_size(Bitmap::max_side) * Bitmap::max_side <= UINT32_MAX - k_headers_size,
              "the file size of the largest bitmap must fit its 32-bit field");

void write_headers(std::vector<uint8_t>& bytes, const Bitmap& bitmap, uint32_t pixel_bytes)
{
    FieldWriter out(bytes);
    bytes.push_back('B');
    bytes.push_back('M');
    out.u32(static_cast<uint32_t>(k_headers_size) + pixel_bytes);
    out.u32(0); // two reserved words
    out.u32(static_cast<uint32_t>(k_headers_size));
    out.u32(k_info_header_size);
    out.u32(static_cast<uint32_t>(bitmap.width()));
    out.u32(static_cast<uint32_t>(bitmap.height())); // positive: rows bottom-up
    out.u16(1);                                      // planes
    out.u16(k_bits_per_pixel);
    out.u32(k_uncompressed);
    out.u32(pixel_bytes);
    out.u32(0); // horizontal resolution: not known
    out.u32(0); // vertical resolution
    out.u32(0); // colours used: no palette
    out.u32(0); // important colours
}

// The picture's place in the bytes, once the headers have been found sound.
struct Layout {
    int width { 0 };
    int height { 0 };
    bool top_down { false };
    uint64_t pixel_offset { 0 };
    uint64_t row_size { 0 };
};

// Checks everything the headers say against what this reader supports and what is really there.
// Returns the reason for refusing, or an empty text.
std::string check_layout(std::span<const uint8_t> bytes, Layout& layout)
{
    if (bytes.size() < k_file_header_size + 4)
        return base::format("it is too short to be a BMP file (%zu bytes)", bytes.size());
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return "it does not start with \"BM\"";
    FieldReader in(bytes);
    uint32_t info_size = in.u32(14);
    if (info_size < k_info_header_size)
        return base::format("its %u-byte info header is an old layout that is not supported", info_size);
    if (bytes.size() < k_headers_size || bytes.size() - k_file_header_size < info_size)
        return base::format("its headers are cut short (%zu bytes in the file)", bytes.size());
    int32_t width = in.i32(18);
    int32_t height = in.i32(22);
    if (in.u16(26) != 1)
        return base::format("it has %u colour planes instead of 1", in.u16(26));
    if (in.u16(28) != k_bits_per_pixel)
        return base::format("it has %u bits per pixel; only 24-bit pictures are supported", in.u16(28));
    if (in.u32(30) != k_uncompressed)
        return base::format("it is compressed (method %u); only uncompressed pictures are supported", in.u32(30));
    int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width < 0 || width > Bitmap::max_side || rows > Bitmap::max_side)
        return base::format("its size %d x %d is not supported (each side at most %d)", width, height,
                            Bitmap::max_side);
    layout = { width, static_cast<int>(rows), height < 0, in.u32(10), stored_row_size(uint64_t(width)) };
    if (layout.pixel_offset < k_file_header_size + info_size)
        return base::format("its pixel data offset %llu lies inside its headers",
                            static_cast<unsigned long long>(layout.pixel_offset));
    uint64_t needed = layout.row_size * static_cast<uint64_t>(rows);
    if (layout.pixel_offset > bytes.size() || bytes.size() - layout.pixel_offset < needed)
        return base::format("its pixel data is cut short: %llu bytes needed from offset %llu, the file has %zu",
                            static_cast<unsigned long long>(needed),
                            static_cast<unsigned long long>(layout.pixel_offset), bytes.size());
    return {};
}

Bitmap decode(std::span<const uint8_t> bytes, const std::string& source)
{
    Layout layout;
    if (std::string reason = check_layout(bytes, layout); !reason.empty())
        throw base::Error(source + ": " + reason);
    Bitmap bitmap(layout.width, layout.height);
    for (int y = 0; y < layout.height; ++y) {
        int stored = layout.top_down ? y : layout.height - 1 - y;
        const uint8_t* bgr = bytes.data() + layout.pixel_offset + static_cast<uint64_t>(stored) * layout.row_size;
        auto rgb = bitmap.row(y);
        for (size_t i = 0; i < rgb.size(); i += Bitmap::bytes_per_pixel) {
            rgb[i] = bgr[i + 2];
            rgb[i + 1] = bgr[i + 1];
            rgb[i + 2] = bgr[i];
        }
    }
    return bitmap;
}

}

std::vector<uint8_t> encode_bmp(const Bitmap& bitmap)
{
    uint64_t row_size = stored_row_size(static_cast<uint64_t>(bitmap.width()));
    uint64_t pixel_bytes = row_size * static_cast<uint64_t>(bitmap.height());
    std::vector<uint8_t> bytes;
    bytes.reserve(k_headers_size + pixel_bytes);
    write_headers(bytes, bitmap, static_cast<uint32_t>(pixel_bytes));
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        auto rgb = bitmap.row(y);
        for (size_t i = 0; i < rgb.size(); i += Bitmap::bytes_per_pixel) {
            bytes.push_back(rgb[i + 2]);
            bytes.push_back(rgb[i + 1]);
            bytes.push_back(rgb[i]);
        }
        bytes.resize(bytes.size() + (row_size - rgb.size()), 0);
    }
    return bytes;
}

Bitmap decode_bmp(std::span<const uint8_t> bytes)
{
    return decode(bytes, "BMP data");
}

void write_bmp(const std::filesystem::path& file, const Bitmap& bitmap)
{
    base::write_file_bytes(file, encode_bmp(bitmap));
}

Bitmap read_bmp(const std::filesystem::path& file)
{
    return decode(base::read_file_bytes(file, Bitmap::max_file_bytes), "BMP file " + base::path_for_message(file));
}

}
