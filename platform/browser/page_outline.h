#pragma once

// What the browser needs of a parsed page, in document order: the scripts to run (inline or
// src, and the event scripts bound with for/event), the object elements to create with their
// params and onerror attribute, the body's onload attribute, and every element that has an id
// (for getElementById).
// Lines count from 1 in the page's source; an inline script's line is where its text begins.
// Texts are UTF-8; attribute names are lower case, values are unescaped.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tuvi::browser {

struct ScriptBlock {
    std::string text;
    int line { 1 };
    std::string src;
    // The type attribute, else the language attribute; empty when the page gives neither.
    std::string language;
    // <script for="ID" event="Name(a, b)">: the object and the event the text handles.
    std::string for_id;
    std::string event;
};

struct ObjectParam {
    std::string name;
    std::string value;
};

// A script written as an element's attribute (onload="...", onerror="...").
struct AttributeScript {
    std::string text;
    int line { 1 };
};

struct ObjectElement {
    std::string id;
    std::string class_id; // the classid attribute as written ("clsid:{...}")
    int line { 1 };
    std::vector<ObjectParam> params;
    // The page's own handling of a control that cannot be made, when it has an onerror attribute.
    std::optional<AttributeScript> onerror;
    // Its identity in the page (unique, from 0 in document order), which the layout's box for it
    // carries (object_marks.h); and where its start tag's name ends in the page's source, the
    // place of that mark (npos when the tag is not in the source).
    int key { 0 };
    size_t tag_name_end { std::string::npos };
};

struct BodyOnload : AttributeScript { };

struct PageElement {
    std::string id;
    std::string tag; // lower case
    std::vector<std::pair<std::string, std::string>> attributes;
};

using PageItem = std::variant<ScriptBlock, ObjectElement, BodyOnload>;

struct PageOutline {
    std::vector<PageItem> items;
    std::vector<PageElement> elements;
    // How many bytes of the page were read: all, unless its elements nest deeper than
    // k_max_element_nesting (html_nesting.h); then the rest is left out from nesting_cut_line on
    // (0 when the whole page was read).
    size_t read_bytes { 0 };
    int nesting_cut_line { 0 };
};

PageOutline outline_page(std::string_view utf8_html);

// Whether a script's type or language attribute names JavaScript (an empty one does).
bool is_javascript(std::string_view language);

}
