#pragma once

// The standard form surface that begins every control's dispatch interface: each member reads or
// writes the form's property of the same name, and every write goes through the property-write
// protocol (property_write.h). A control's automation object derives from FormSurface, names its
// form and its property-change sinks, and starts its member table with add_members():
//
//     class SenderImpl : public com::Object<...>, public common::FormSurface { ... };
//     common::FormSurface::add_members(table);   // DISPIDs 1 to 14 and the standard negative ones
//     table.property("EnabledTimer", 15, ...);
//
// UI thread only, like the form.

#include "common/property_write.h"

#include "platform/com/member_table.h"
#include "platform/ui/form.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tuvi::common {

class FormSurface {
public:
    // Adds the standard members, in the order of the interface, to a control's table.
    template <class Impl>
    static void add_members(com::MemberTable<Impl>& table);

    bool get_Visible();
    com::HRESULT put_Visible(bool visible);
    bool get_AutoScroll();
    com::HRESULT put_AutoScroll(bool on);
    bool get_AutoSize();
    com::HRESULT put_AutoSize(bool on);
    int32_t get_AxBorderStyle();
    com::HRESULT put_AxBorderStyle(int32_t style);
    int32_t get_BorderWidth();
    com::HRESULT put_BorderWidth(int32_t width);
    std::u16string get_Caption();
    com::HRESULT put_Caption(const std::u16string& caption);
    int32_t get_Color();
    com::HRESULT put_Color(int32_t color);
    com::ComPtr<com::IDispatch> get_Font();
    com::HRESULT put_Font(com::IDispatch* font);
    bool get_KeyPreview();
    com::HRESULT put_KeyPreview(bool on);
    int32_t get_PixelsPerInch();
    com::HRESULT put_PixelsPerInch(int32_t pixels_per_inch);
    int32_t get_PrintScale();
    com::HRESULT put_PrintScale(int32_t print_scale);
    bool get_Scaled();
    com::HRESULT put_Scaled(bool on);
    bool get_Active();
    bool get_DropTarget();
    com::HRESULT put_DropTarget(bool on);
    std::u16string get_HelpFile();
    com::HRESULT put_HelpFile(const std::u16string& help_file);
    bool get_DoubleBuffered();
    com::HRESULT put_DoubleBuffered(bool on);
    bool get_Enabled();
    com::HRESULT put_Enabled(bool enabled);
    int16_t get_Cursor();
    com::HRESULT put_Cursor(int16_t cursor);

protected:
    FormSurface() = default;
    virtual ~FormSurface() = default;

    // The form the members read and write, and the sinks its writes ask and tell.
    virtual ui::Form& surface_form() = 0;
    virtual com::PropertyNotifier& property_sinks() = 0;

private:
    template <class Work>
    com::HRESULT write(com::DISPID id, Work&& work)
    {
        return write_property(property_sinks(), id, std::forward<Work>(work));
    }

    // Font objects handed out write back only while this surface lives.
    std::shared_ptr<FormSurface*> m_self { std::make_shared<FormSurface*>(this) };
};

template <class Impl>
void FormSurface::add_members(com::MemberTable<Impl>& table)
{
    table.property("Visible", 1, &FormSurface::get_Visible, &FormSurface::put_Visible);
    table.property("AutoScroll", 2, &FormSurface::get_AutoScroll, &FormSurface::put_AutoScroll);
    table.property("AutoSize", 3, &FormSurface::get_AutoSize, &FormSurface::put_AutoSize);
    table.property("AxBorderStyle", 4, &FormSurface::get_AxBorderStyle, &FormSurface::put_AxBorderStyle);
    table.property("BorderWidth", 5, &FormSurface::get_BorderWidth, &FormSurface::put_BorderWidth);
    table.property("Caption", com::DISPID_CAPTION, &FormSurface::get_Caption, &FormSurface::put_Caption);
    table.property("Color", com::DISPID_BACKCOLOR, &FormSurface::get_Color, &FormSurface::put_Color);
    table.property("Font", com::DISPID_FONT, &FormSurface::get_Font, &FormSurface::put_Font, &FormSurface::put_Font);
    table.property("KeyPreview", 6, &FormSurface::get_KeyPreview, &FormSurface::put_KeyPreview);
    table.property("PixelsPerInch", 7, &FormSurface::get_PixelsPerInch, &FormSurface::put_PixelsPerInch);
    table.property("PrintScale", 8, &FormSurface::get_PrintScale, &FormSurface::put_PrintScale);
    table.property("Scaled", 9, &FormSurface::get_Scaled, &FormSurface::put_Scaled);
    table.property("Active", 10, &FormSurface::get_Active);
    table.property("DropTarget", 11, &FormSurface::get_DropTarget, &FormSurface::put_DropTarget);
    table.property("HelpFile", 12, &FormSurface::get_HelpFile, &FormSurface::put_HelpFile);
    table.property("DoubleBuffered", 13, &FormSurface::get_DoubleBuffered, &FormSurface::put_DoubleBuffered);
    table.property("Enabled", com::DISPID_ENABLED, &FormSurface::get_Enabled, &FormSurface::put_Enabled);
    table.property("Cursor", 14, &FormSurface::get_Cursor, &FormSurface::put_Cursor);
}

}
