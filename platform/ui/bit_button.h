#pragma once

// A push button with a glyph: a small picture left of the caption. The glyph picture holds
// NumGlyphs faces side by side (the first for the enabled button, the second, when there are
// two, for the disabled one); its bottom-left pixel's colour is see-through. Otherwise a Button.
// UI thread only.

#include "platform/image/bitmap.h"
#include "platform/ui/button.h"

#include <utility>

namespace tuvi::ui {

class BitBtn : public Button {
public:
    explicit BitBtn(Component* owner = nullptr)
        : Button(owner)
    {
    }

    const image::Bitmap& glyph() const { return m_glyph; }
    void set_glyph(image::Bitmap glyph)
    {
        m_glyph = std::move(glyph);
        invalidate();
    }

    // 1 or 2; values outside are taken as the nearest.
    int num_glyphs() const { return m_num_glyphs; }
    void set_num_glyphs(int count)
    {
        m_num_glyphs = count < 1 ? 1 : count > 2 ? 2 : count;
        invalidate();
    }

    // The face the button shows now: the enabled or the disabled part of the glyph.
    image::Bitmap shown_glyph() const;

    void draw(cairo_t* cairo) const override;

private:
    image::Bitmap m_glyph;
    int m_num_glyphs { 1 };
};

}
