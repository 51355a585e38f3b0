#include "platform/ui/pango_text.h"

#include "platform/base/text.h"

#include <atomic>
#include <fontconfig/fontconfig.h>
#include <map>
#include <pango/pangocairo.h>

namespace tuvi::ui {

namespace {

std::atomic<int> g_layouts_made { 0 };

// Asked of fontconfig for a face that is not installed: the design's texts are Korean.
constexpr const char* k_design_language = "ko";
constexpr const char* k_last_resort_family = "NanumGothic";

bool is_installed(const std::string& family)
{
    PangoFontFamily** listed = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &listed, &count);
    GlibPtr<PangoFontFamily*> families(listed);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families.get()[i]), family.c_str()) == 0;
    return found;
}

// Fontconfig's best installed family for a sans-serif Korean face standing in for `family`.
std::string matched_family(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(k_design_language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string matched;
    FcChar8* name = nullptr;
    FcLangSet* languages = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
        && FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch
        && FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(k_design_language)) != FcLangDifferentLang)
        matched = reinterpret_cast<const char*>(name);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return matched.empty() ? k_last_resort_family : matched;
}

FontDescriptionPtr description_of(const Font& font)
{
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font_family_for(font.name()).c_str());
    pango_font_description_set_absolute_size(description.get(), font.pixel_height() * PANGO_SCALE);
    if (font.style() & fsBold)
        pango_font_description_set_weight(description.get(), PANGO_WEIGHT_BOLD);
    if (font.style() & fsItalic)
        pango_font_description_set_style(description.get(), PANGO_STYLE_ITALIC);
    return description;
}

}

std::string font_family_for(std::string_view ansi_name)
{
    return installed_family(base::ansi_to_utf8(ansi_name));
}

std::string installed_family(std::string_view utf8_name)
{
    // Fonts are not installed while a process runs; each name is looked up once.
    static std::map<std::string, std::string, std::less<>> known;
    if (auto found = known.find(utf8_name); found != known.end())
        return found->second;
    std::string family(utf8_name);
    std::string installed = !family.empty() && is_installed(family) ? family : matched_family(family);
    known.emplace(family, installed);
    return installed;
}

int text_layouts_made()
{
    return g_layouts_made;
}

LayoutPtr text_layout(cairo_t* cairo, const Font& font, std::string_view ansi_text)
{
    ++g_layouts_made;
    LayoutPtr layout(pango_cairo_create_layout(cairo));
    FontDescriptionPtr description = description_of(font);
    pango_layout_set_font_description(layout.get(), description.get());
    AttrListPtr attributes(pango_attr_list_new());
    if (font.style() & fsUnderline)
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style() & fsStrikeOut)
        pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout.get(), attributes.get());
    std::string text = base::ansi_to_utf8(ansi_text);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

}
