#include "platform/browser/object_marks.h"

#include <charconv>
#include <variant>

namespace tuvi::browser {

std::string mark_objects(std::string_view utf8_html, const PageOutline& outline)
{
    std::string marked;
    size_t copied = 0;
    for (const PageItem& item : outline.items) {
        const auto* object = std::get_if<ObjectElement>(&item);
        if (!object || object->tag_name_end > utf8_html.size() || object->tag_name_end < copied)
            continue;
        marked.append(utf8_html.substr(copied, object->tag_name_end - copied));
        marked += " " + std::string(k_object_key_attribute) + "=\"" + std::to_string(object->key) + "\"";
        copied = object->tag_name_end;
    }
    marked.append(utf8_html.substr(copied));
    return marked;
}

std::optional<int> object_key(std::string_view mark)
{
    int key = 0;
    auto [end, error] = std::from_chars(mark.data(), mark.data() + mark.size(), key);
    if (error != std::errc() || end != mark.data() + mark.size() || key < 0)
        return std::nullopt;
    return key;
}

}
