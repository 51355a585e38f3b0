#include "common/font_object.h"

#include "platform/base/error.h"
#include "platform/base/text.h"

#include <cmath>
#include <limits>

namespace tuvi::common {

const com::MemberTable<FontObject>& FontObject::members()
{
    static const com::MemberTable<FontObject> table = [] {
        com::MemberTable<FontObject> t("IFontDisp", IID_IFontDisp);
        t.property("Name", 0, &FontObject::get_Name, &FontObject::put_Name);
        t.property("Size", 2, &FontObject::get_Size, &FontObject::put_Size);
        t.property("Bold", 3, &FontObject::get_Bold, &FontObject::put_Bold);
        t.property("Italic", 4, &FontObject::get_Italic, &FontObject::put_Italic);
        t.property("Underline", 5, &FontObject::get_Underline, &FontObject::put_Underline);
        t.property("Strikethrough", 6, &FontObject::get_Strikethrough, &FontObject::put_Strikethrough);
        t.property("Charset", 8, &FontObject::get_Charset, &FontObject::put_Charset);
        return t;
    }();
    return table;
}

std::u16string FontObject::get_Name() const
{
    return base::ansi_to_utf16(m_font.name());
}

com::HRESULT FontObject::put_Name(const std::u16string& name)
{
    ui::Font font = m_font;
    font.set_name(base::utf16_to_ansi(name));
    return change(std::move(font));
}

com::HRESULT FontObject::put_Size(double points)
{
    if (!(points > 0 && points <= 1000))
        throw base::Error("A font size must be above 0 and at most 1000 points.");
    ui::Font font = m_font;
    font.set_size(static_cast<int>(std::lround(points)));
    return change(std::move(font));
}

com::HRESULT FontObject::put_Charset(int16_t charset)
{
    if (charset < 0 || charset > std::numeric_limits<uint8_t>::max())
        throw base::Error("A font character set must be 0 to 255.");
    ui::Font font = m_font;
    font.set_charset(static_cast<uint8_t>(charset));
    return change(std::move(font));
}

com::HRESULT FontObject::set_style(ui::FontStyles style, bool on)
{
    ui::Font font = m_font;
    font.set_style(on ? (font.style() | style) : (font.style() & ~style));
    return change(std::move(font));
}

com::HRESULT FontObject::change(ui::Font font)
{
    com::HRESULT result = on_change ? on_change(font) : com::S_OK;
    if (result == com::S_OK)
        m_font = std::move(font);
    return result;
}

namespace {

// The value of property `name` of `object`, or nothing when it has no such property.
std::optional<com::Variant> read_property(com::IDispatch& object, std::u16string_view name)
{
    com::DISPID id;
    if (object.GetIDsOfNames(name, id) != com::S_OK)
        return std::nullopt;
    com::Variant value;
    com::HRESULT result = object.Invoke(id, com::InvokeKind::property_get, {}, &value, nullptr);
    if (com::FAILED(result))
        throw base::Error("The font's " + base::utf16_to_utf8(name) + " cannot be read ("
            + com::hresult_text(result) + ").");
    return value;
}

template <class T>
T converted(const std::optional<T>& value, const char* name)
{
    if (!value)
        throw base::Error(std::string("The font's ") + name + " has a value of the wrong type.");
    return *value;
}

}

ui::Font font_from_dispatch(com::IDispatch& font, ui::Font result)
{
    if (auto name = read_property(font, u"Name"))
        result.set_name(base::utf16_to_ansi(converted(name->to_bstr(), "Name")));
    if (auto size = read_property(font, u"Size"))
        result.set_size(static_cast<int>(std::lround(converted(size->to_r8(), "Size"))));
    if (auto charset = read_property(font, u"Charset"))
        result.set_charset(static_cast<uint8_t>(converted(charset->to_i2(), "Charset")));
    const std::pair<const char16_t*, ui::FontStyles> styles[] = {
        { u"Bold", ui::fsBold },
        { u"Italic", ui::fsItalic },
        { u"Underline", ui::fsUnderline },
        { u"Strikethrough", ui::fsStrikeOut },
    };
    for (const auto& [name, style] : styles) {
        if (auto on = read_property(font, name))
            result.set_style(converted(on->to_bool(), "style") ? (result.style() | style) : (result.style() & ~style));
    }
    return result;
}

}
