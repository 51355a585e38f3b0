#include "platform/ui/panel.h"

#include "platform/ui/form.h"
#include "platform/ui/painting.h"

namespace tuvi::ui {

namespace {

Rect draw_cut(cairo_t* cairo, Rect area, BevelCut cut)
{
    switch (cut) {
    case bvRaised:
        return draw_bevel(cairo, area, Bevel::raised);
    case bvLowered:
        return draw_bevel(cairo, area, Bevel::lowered);
    case bvSpace:
        return { area.left + 1, area.top + 1, area.right - 1, area.bottom - 1 };
    case bvNone:
        break;
    }
    return area;
}

}

void Panel::draw(cairo_t* cairo) const
{
    Rect area { 0, 0, width(), height() };
    fill_rect(cairo, area, color());
    draw_cut(cairo, draw_cut(cairo, area, m_bevel_outer), m_bevel_inner);
    if (m_caption.empty())
        return;
    Font font = parent_font(*this);
    TextLine text(cairo, font, m_caption);
    text.draw((width() - text.size().width) / 2, (height() - text.size().height) / 2, font.color());
}

}
