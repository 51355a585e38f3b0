#include "platform/ui/label.h"

#include "platform/ui/painting.h"
#include "platform/ui/text_measure.h"

namespace tuvi::ui {

Label::Label(Component* owner)
    : Control(owner)
{
    set_parent_color(true);
    adjust_bounds();
}

void Label::set_caption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    m_text.reset();
    invalidate();
    adjust_bounds();
}

void Label::set_font(Font font)
{
    if (font == m_font)
        return;
    m_font = std::move(font);
    m_text.reset();
    invalidate();
    adjust_bounds();
}

void Label::set_auto_size(bool auto_size)
{
    m_auto_size = auto_size;
    adjust_bounds();
}

void Label::adjust_bounds()
{
    if (!m_auto_size)
        return;
    TextSize extent = measure_text(m_font, m_caption);
    int left = m_alignment == taRightJustify ? this->left() + width() - extent.width : this->left();
    set_bounds(left, top(), extent.width, extent.height);
}

void Label::draw(cairo_t* cairo) const
{
    if (!m_transparent)
        fill_rect(cairo, { 0, 0, width(), height() }, shown_color());
    if (m_caption.empty())
        return;
    if (!m_text)
        m_text.emplace(cairo, m_font, m_caption);
    int rest = width() - m_text->size().width;
    int x = m_alignment == taLeftJustify ? 0 : m_alignment == taRightJustify ? rest : rest / 2;
    m_text->draw_on(cairo, x, 0, enabled() ? m_font.color() : clGray);
}

}
