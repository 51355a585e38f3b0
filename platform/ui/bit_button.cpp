#include "platform/ui/bit_button.h"

namespace tuvi::ui {

image::Bitmap BitBtn::shown_glyph() const
{
    if (m_num_glyphs == 1 || m_glyph.empty())
        return m_glyph;
    int face_width = m_glyph.width() / m_num_glyphs;
    int face = enabled() ? 0 : 1;
    return m_glyph.copy_rect(face * face_width, 0, face_width, m_glyph.height());
}

void BitBtn::draw(cairo_t* cairo) const
{
    draw_face(cairo, shown_glyph());
}

}
