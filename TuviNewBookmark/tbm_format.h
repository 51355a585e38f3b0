#pragma once

// The TBM bookmark file, the one file that keeps a lecture's bookmarks between visits. A plain
// byte stream without line ends or separators, N records:
//
//   offset        length    content
//   0             32        the signature: "Kinoplay Online bookmark TBM" and "파일" in code page 949
//   32            3         N as "%03d"
//   35            9 x N     picture lengths   } each field "%09ld": nine characters, zero-padded,
//   35 + 9N       9 x N     times (ms)        } a negative value is a minus and eight digits
//   35 + 18N      9 x N     text lengths      }
//   35 + 27N      ...       per record in order: its picture bytes, then its text bytes
//
// Records stand in the same order in the three columns and in the payload. The writer always
// writes text length 0; readers honour any length. Files under 100 bytes are ignored by readers.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tuvi::bookmark {

// "Kinoplay Online bookmark TBM" followed by "\xC6\xC4\xC0\xCF" ("파일", file).
inline constexpr std::string_view k_tbm_signature = "Kinoplay Online bookmark TBM\xC6\xC4\xC0\xCF";
inline constexpr size_t k_tbm_count_width = 3;
inline constexpr size_t k_tbm_header_size = 35;
inline constexpr size_t k_tbm_field_width = 9;
inline constexpr size_t k_tbm_columns = 3;

// A file shorter than this holds no bookmark worth reading.
inline constexpr size_t k_tbm_min_file_size = 100;

// Every reader of the format can take this many records, so the writer never writes more.
inline constexpr size_t k_tbm_max_written_records = 255;

// The largest bookmark file a reader takes: far above what the writer makes of real snapshots,
// and small enough to be read whole.
inline constexpr size_t k_tbm_max_file_bytes = size_t(1) << 30;

// What a nine-character field can hold.
inline constexpr int64_t k_tbm_field_min = -99'999'999;
inline constexpr int64_t k_tbm_field_max = 999'999'999;

}
