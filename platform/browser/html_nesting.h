#pragma once

// How deep a page's elements nest, measured before the page is parsed. The HTML parser spends
// time in proportion to the depth on every tag, so a page of nothing but "<div>" (a few bytes a
// level) would keep it busy for minutes; browsers cap the depth for the same reason. The count is
// a quick scan of the tags, not a parse: elements whose end tag may be left out (p, li, td and the
// like) and void ones do not count, every other start tag does (a "/>" closes nothing in HTML), and
// an end tag closes the innermost open element of its name and everything inside it, except that
// formatting elements (b, i, font...) count on until their own end tag, since the parser may open
// them again. It models the parser's depth, within a few times, for the ways of nesting known to
// it; it is no parser. Any thread.

#include <cstddef>
#include <string_view>

namespace tuvi::browser {

inline constexpr size_t k_max_element_nesting = 2000;

// Where the tag that opens level max_depth + 1 starts, or std::string_view::npos when the page
// stays within max_depth.
size_t nesting_cut(std::string_view html, size_t max_depth = k_max_element_nesting);

}
