#include "platform/ui/group_box.h"

#include "platform/ui/form.h"
#include "platform/ui/painting.h"

namespace tuvi::ui {

namespace {

constexpr int k_caption_left = 8;
constexpr int k_caption_gap = 2;

}

void GroupBox::draw(cairo_t* cairo) const
{
    fill_rect(cairo, { 0, 0, width(), height() }, shown_color());
    Font font = parent_font(*this);
    TextLine caption(cairo, font, m_caption);
    TextSize text = caption.size();
    int frame_top = text.height / 2;
    // An etched frame: a shadow line with a light one just below and right of it.
    frame_rect(cairo, { 1, frame_top + 1, width(), height() }, clBtnHighlight);
    frame_rect(cairo, { 0, frame_top, width() - 1, height() - 1 }, clBtnShadow);
    if (m_caption.empty())
        return;
    fill_rect(cairo, { k_caption_left - k_caption_gap, 0, k_caption_left + text.width + k_caption_gap, text.height },
        shown_color());
    caption.draw(k_caption_left, 0, enabled() ? clWindowText : clGray);
}

}
