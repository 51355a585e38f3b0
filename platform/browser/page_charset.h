#pragma once

// The text of a page or script as UTF-8. Lecture pages were written in the Korean code page as
// often as in UTF-8, so a page that declares EUC-KR (or one of its other names: CP949,
// ks_c_5601-1987, windows-949) in its server's Content-Type or in a <meta> near its start is
// converted from code page 949; anything else is taken as UTF-8 (a byte-order mark is dropped).

#include <string>
#include <string_view>

namespace tuvi::browser {

std::string page_text_utf8(std::string_view bytes, std::string_view content_type);

}
