#pragma once

// How an object element keeps its identity from the outline into layout. The layout parses the
// page again, so its copy of the source carries a mark on each object element's start tag: an
// attribute holding the element's key (ObjectElement::key), put first in the tag, where an HTML
// parser keeps it over any attribute of the same name the page itself writes later in the tag.
// The layout's box for the element reads it back. Pure functions.

#include "platform/browser/page_outline.h"

#include <optional>
#include <string>
#include <string_view>

namespace tuvi::browser {

inline constexpr const char* k_object_key_attribute = "tuvi-object-key";

// `utf8_html` (the part of the page the outline was made from) with every object element marked.
std::string mark_objects(std::string_view utf8_html, const PageOutline& outline);

// The key a mark's value names, if it is one.
std::optional<int> object_key(std::string_view mark);

}
