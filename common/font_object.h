#pragma once

// The automation face of a form's font (the standard Font property): a dispatch object with Name,
// Size (points), Bold, Italic, Underline, Strikethrough and Charset. A FontObject handed out by a
// control stays bound to it: each write goes back to the control through on_change, which may
// refuse it (S_FALSE, as a refusing property-change sink does) and then the object keeps its old
// value. UI thread only.

#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/ui/font.h"

#include <functional>

namespace tuvi::common {

inline constexpr com::Guid IID_IFontDisp = com::guid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");

class IFontDisp : public com::IDispatch {
public:
    static constexpr const com::Guid& iid = IID_IFontDisp;
};

class FontObject final : public com::Object<com::Dispatch<FontObject, IFontDisp>> {
public:
    static const com::MemberTable<FontObject>& members();

    explicit FontObject(ui::Font font) : m_font(std::move(font)) { }

    const ui::Font& font() const { return m_font; }

    // Called with the changed font before the object takes it; S_OK keeps the change.
    std::function<com::HRESULT(const ui::Font&)> on_change;

    std::u16string get_Name() const;
    com::HRESULT put_Name(const std::u16string& name);
    double get_Size() const { return m_font.size(); }
    com::HRESULT put_Size(double points);
    bool get_Bold() const { return m_font.style() & ui::fsBold; }
    com::HRESULT put_Bold(bool on) { return set_style(ui::fsBold, on); }
    bool get_Italic() const { return m_font.style() & ui::fsItalic; }
    com::HRESULT put_Italic(bool on) { return set_style(ui::fsItalic, on); }
    bool get_Underline() const { return m_font.style() & ui::fsUnderline; }
    com::HRESULT put_Underline(bool on) { return set_style(ui::fsUnderline, on); }
    bool get_Strikethrough() const { return m_font.style() & ui::fsStrikeOut; }
    com::HRESULT put_Strikethrough(bool on) { return set_style(ui::fsStrikeOut, on); }
    int16_t get_Charset() const { return m_font.charset(); }
    com::HRESULT put_Charset(int16_t charset);

private:
    com::HRESULT set_style(ui::FontStyles style, bool on);
    com::HRESULT change(ui::Font font);

    ui::Font m_font;
};

// The font that `font` (any dispatch object with some of FontObject's properties) describes;
// properties it lacks keep their value from `result`. Throws tuvi::base::Error when a property it
// has cannot be read or does not convert.
ui::Font font_from_dispatch(com::IDispatch& font, ui::Font result);

}
