#include "platform/ui/radio_button.h"

#include "platform/ui/form.h"
#include "platform/ui/painting.h"
#include "platform/ui/space_click.h"

#include <cairo.h>
#include <algorithm>
#include <numbers>

namespace tuvi::ui {

namespace {

constexpr int k_circle_side = 12;
constexpr int k_caption_left = 17;

void circle(cairo_t* cairo, double cx, double cy, double radius, int32_t color)
{
    set_source_color(cairo, color);
    cairo_arc(cairo, cx, cy, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cairo);
}

}

void RadioButton::set_checked(bool checked)
{
    if (checked != m_checked) {
        m_checked = checked;
        invalidate();
    }
    if (!checked || !parent())
        return;
    for (Control* sibling : parent()->children()) {
        auto* radio = dynamic_cast<RadioButton*>(sibling);
        if (radio && radio != this && radio->m_checked) {
            radio->m_checked = false;
            radio->invalidate();
        }
    }
}

void RadioButton::click()
{
    set_checked(true);
    Control::click();
}

void RadioButton::key_down(KeyCode& key, ShiftState shift)
{
    Control::key_down(key, shift);
    click_on_space(*this, key);
}

void RadioButton::draw(cairo_t* cairo) const
{
    fill_rect(cairo, { 0, 0, width(), height() }, shown_color());
    double half = k_circle_side / 2.0;
    double cy = height() / 2.0;
    // A sunken ring: shadow above left, light below right, white inside.
    circle(cairo, half, cy, half, clBtnShadow);
    cairo_save(cairo);
    cairo_rectangle(cairo, half, cy - half + 1, half, k_circle_side);
    cairo_rectangle(cairo, 0, cy, k_circle_side, half);
    cairo_clip(cairo);
    circle(cairo, half, cy, half, clBtnHighlight);
    cairo_restore(cairo);
    circle(cairo, half, cy, half - 1.5, enabled() ? clWindow : clBtnFace);
    if (m_checked)
        circle(cairo, half, cy, 2, clWindowText);
    Font font = parent_font(*this);
    TextLine text(cairo, font, m_caption);
    int text_top = (height() - text.size().height) / 2;
    text.draw(k_caption_left, text_top, enabled() ? clWindowText : clGray);
    if (focused())
        draw_focus_rect(cairo, { k_caption_left - 1, text_top - 1, k_caption_left + text.size().width + 1,
                                   std::min(height(), text_top + text.size().height + 1) });
}

}
