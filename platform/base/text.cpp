#include "platform/base/text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tuvi::base {

namespace {

constexpr const char* k_ansi = "CP949";
constexpr const char* k_utf16 = "UTF-16LE";
constexpr const char* k_utf8 = "UTF-8";

// One iconv descriptor per direction and thread; iconv descriptors keep shift state and may not
// be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in_size bytes; each byte sequence iconv rejects is skipped by skip_unit bytes and
    // replaced by `replacement` (already encoded in the target form).
    std::string convert(const char* in, size_t in_size, size_t skip_unit, std::string_view replacement)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(in_size * 2 + 16);
        char* in_ptr = const_cast<char*>(in);
        size_t in_left = in_size;
        char* out_ptr = out.data();
        size_t out_left = out.size();
        while (in_left > 0) {
            if (iconv(m_handle, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                grow(out, out_ptr, out_left);
                continue;
            }
            // EILSEQ: an invalid sequence; EINVAL: an incomplete one at the end of the input.
            size_t skip = std::min(skip_unit, in_left);
            in_ptr += skip;
            in_left -= skip;
            while (out_left < replacement.size())
                grow(out, out_ptr, out_left);
            out_ptr = std::copy(replacement.begin(), replacement.end(), out_ptr);
            out_left -= replacement.size();
        }
        finish(out, out_ptr, out_left);
        out.resize(out.size() - out_left);
        return out;
    }

private:
    static void grow(std::string& out, char*& out_ptr, size_t& out_left)
    {
        size_t used = out.size() - out_left;
        out.resize(out.size() * 2 + 16);
        out_ptr = out.data() + used;
        out_left = out.size() - used;
    }

    void finish(std::string& out, char*& out_ptr, size_t& out_left)
    {
        while (iconv(m_handle, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1) && errno == E2BIG)
            grow(out, out_ptr, out_left);
    }

    iconv_t m_handle;
};

Converter& converter(const char* to, const char* from)
{
    if (to == k_utf16 && from == k_ansi) {
        thread_local Converter c(k_utf16, k_ansi);
        return c;
    }
    if (to == k_ansi && from == k_utf16) {
        thread_local Converter c(k_ansi, k_utf16);
        return c;
    }
    if (to == k_utf16 && from == k_utf8) {
        thread_local Converter c(k_utf16, k_utf8);
        return c;
    }
    thread_local Converter c(k_utf8, k_utf16);
    return c;
}

const std::string k_utf16_replacement("\xFD\xFF", 2);
const std::string k_ansi_replacement("?");

std::u16string bytes_to_u16(const std::string& bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                        | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return text;
}

std::string u16_to_bytes(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

}

std::u16string ansi_to_utf16(std::string_view ansi)
{
    return bytes_to_u16(converter(k_utf16, k_ansi).convert(ansi.data(), ansi.size(), 1, k_utf16_replacement));
}

std::string utf16_to_ansi(std::u16string_view text)
{
    std::string bytes = u16_to_bytes(text);
    return converter(k_ansi, k_utf16).convert(bytes.data(), bytes.size(), 2, k_ansi_replacement);
}

std::u16string utf8_to_utf16(std::string_view utf8)
{
    return bytes_to_u16(converter(k_utf16, k_utf8).convert(utf8.data(), utf8.size(), 1, k_utf16_replacement));
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string bytes = u16_to_bytes(text);
    return converter(k_utf8, k_utf16).convert(bytes.data(), bytes.size(), 2, "\xEF\xBF\xBD");
}

std::string ansi_to_utf8(std::string_view ansi)
{
    return utf16_to_utf8(ansi_to_utf16(ansi));
}

std::string utf8_to_ansi(std::string_view utf8)
{
    return utf16_to_ansi(utf8_to_utf16(utf8));
}

}
