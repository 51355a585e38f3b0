#include "platform/ui/button.h"

#include "platform/ui/form.h"
#include "platform/ui/painting.h"
#include "platform/ui/space_click.h"

namespace tuvi::ui {

namespace {

// Between a glyph and the caption, as the platform's glyph buttons leave it.
constexpr int k_glyph_spacing = 4;
// The focus frame stands inside the bevel.
constexpr int k_focus_inset = 3;

}

void Button::click()
{
    if (m_modal_result != mrNone) {
        if (Form* form = form_of(*this))
            form->set_modal_result(m_modal_result);
    }
    Control::click();
}

void Button::key_down(KeyCode& key, ShiftState shift)
{
    Control::key_down(key, shift);
    click_on_space(*this, key);
}

void Button::draw(cairo_t* cairo) const
{
    draw_face(cairo, {});
}

void Button::draw_face(cairo_t* cairo, const image::Bitmap& glyph) const
{
    Rect area { 0, 0, width(), height() };
    fill_rect(cairo, area, clBtnFace);
    if (m_default) {
        frame_rect(cairo, area, clBlack);
        area = { area.left + 1, area.top + 1, area.right - 1, area.bottom - 1 };
    }
    draw_bevel(cairo, draw_bevel(cairo, area, Bevel::raised), Bevel::raised);
    Font font = parent_font(*this);
    TextLine caption(cairo, font, m_caption);
    TextSize text = caption.size();
    int glyph_width = glyph.empty() ? 0 : glyph.width() + (m_caption.empty() ? 0 : k_glyph_spacing);
    int x = (width() - glyph_width - text.width) / 2;
    if (!glyph.empty()) {
        int y = (height() - glyph.height()) / 2;
        draw_picture(cairo, glyph, { x, y, x + glyph.width(), y + glyph.height() }, true);
    }
    caption.draw(x + glyph_width, (height() - text.height) / 2, enabled() ? clBtnText : clGray);
    if (focused())
        draw_focus_rect(cairo, { area.left + k_focus_inset, area.top + k_focus_inset, area.right - k_focus_inset,
                                   area.bottom - k_focus_inset });
}

}
