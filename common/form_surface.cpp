#include "common/form_surface.h"

#include "common/font_object.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/text.h"

namespace tuvi::common {

namespace {

void check_range(const char* name, int32_t value, int32_t low, int32_t high)
{
    if (value < low || value > high)
        throw base::Error(base::format("%s must be %d to %d, not %d.", name, low, high, value));
}

}

bool FormSurface::get_Visible() { return surface_form().visible(); }
com::HRESULT FormSurface::put_Visible(bool visible)
{
    return write(1, [&] { surface_form().set_visible(visible); });
}

bool FormSurface::get_AutoScroll() { return surface_form().auto_scroll(); }
com::HRESULT FormSurface::put_AutoScroll(bool on)
{
    return write(2, [&] { surface_form().set_auto_scroll(on); });
}

bool FormSurface::get_AutoSize() { return surface_form().auto_size(); }
com::HRESULT FormSurface::put_AutoSize(bool on)
{
    return write(3, [&] { surface_form().set_auto_size(on); });
}

int32_t FormSurface::get_AxBorderStyle() { return surface_form().ax_border_style(); }
com::HRESULT FormSurface::put_AxBorderStyle(int32_t style)
{
    check_range("AxBorderStyle", style, ui::afbNone, ui::afbRaised);
    return write(4, [&] { surface_form().set_ax_border_style(static_cast<ui::AxBorderStyle>(style)); });
}

int32_t FormSurface::get_BorderWidth() { return surface_form().border_width(); }
com::HRESULT FormSurface::put_BorderWidth(int32_t width)
{
    check_range("BorderWidth", width, 0, 10000);
    return write(5, [&] { surface_form().set_border_width(width); });
}

std::u16string FormSurface::get_Caption() { return base::ansi_to_utf16(surface_form().caption()); }
com::HRESULT FormSurface::put_Caption(const std::u16string& caption)
{
    return write(com::DISPID_CAPTION, [&] { surface_form().set_caption(base::utf16_to_ansi(caption)); });
}

int32_t FormSurface::get_Color() { return surface_form().color(); }
com::HRESULT FormSurface::put_Color(int32_t color)
{
    return write(com::DISPID_BACKCOLOR, [&] { surface_form().set_color(color); });
}

com::ComPtr<com::IDispatch> FormSurface::get_Font()
{
    com::ComPtr<FontObject> font = com::make<FontObject>(surface_form().font());
    std::weak_ptr<FormSurface*> owner = m_self;
    font->on_change = [owner](const ui::Font& changed) {
        auto self = owner.lock();
        if (!self)
            throw base::Error("The control that owned this font is gone.");
        FormSurface& surface = **self;
        return surface.write(com::DISPID_FONT, [&] { surface.surface_form().set_font(changed); });
    };
    return font;
}

com::HRESULT FormSurface::put_Font(com::IDispatch* font)
{
    if (!font)
        throw base::Error("Font needs a font object, not nothing.");
    ui::Font changed = font_from_dispatch(*font, surface_form().font());
    return write(com::DISPID_FONT, [&] { surface_form().set_font(std::move(changed)); });
}

bool FormSurface::get_KeyPreview() { return surface_form().key_preview(); }
com::HRESULT FormSurface::put_KeyPreview(bool on)
{
    return write(6, [&] { surface_form().set_key_preview(on); });
}

int32_t FormSurface::get_PixelsPerInch() { return surface_form().pixels_per_inch(); }
com::HRESULT FormSurface::put_PixelsPerInch(int32_t pixels_per_inch)
{
    check_range("PixelsPerInch", pixels_per_inch, 1, 10000);
    return write(7, [&] { surface_form().set_pixels_per_inch(pixels_per_inch); });
}

int32_t FormSurface::get_PrintScale() { return surface_form().print_scale(); }
com::HRESULT FormSurface::put_PrintScale(int32_t print_scale)
{
    check_range("PrintScale", print_scale, ui::poNone, ui::poPrintToFit);
    return write(8, [&] { surface_form().set_print_scale(static_cast<ui::PrintScale>(print_scale)); });
}

bool FormSurface::get_Scaled() { return surface_form().scaled(); }
com::HRESULT FormSurface::put_Scaled(bool on)
{
    return write(9, [&] { surface_form().set_scaled(on); });
}

bool FormSurface::get_Active() { return surface_form().active(); }

bool FormSurface::get_DropTarget() { return surface_form().drop_target(); }
com::HRESULT FormSurface::put_DropTarget(bool on)
{
    return write(11, [&] { surface_form().set_drop_target(on); });
}

std::u16string FormSurface::get_HelpFile() { return base::ansi_to_utf16(surface_form().help_file()); }
com::HRESULT FormSurface::put_HelpFile(const std::u16string& help_file)
{
    return write(12, [&] { surface_form().set_help_file(base::utf16_to_ansi(help_file)); });
}

bool FormSurface::get_DoubleBuffered() { return surface_form().double_buffered(); }
com::HRESULT FormSurface::put_DoubleBuffered(bool on)
{
    return write(13, [&] { surface_form().set_double_buffered(on); });
}

bool FormSurface::get_Enabled() { return surface_form().enabled(); }
com::HRESULT FormSurface::put_Enabled(bool enabled)
{
    return write(com::DISPID_ENABLED, [&] { surface_form().set_enabled(enabled); });
}

int16_t FormSurface::get_Cursor() { return surface_form().cursor(); }
com::HRESULT FormSurface::put_Cursor(int16_t cursor)
{
    return write(14, [&] { surface_form().set_cursor(cursor); });
}

}
