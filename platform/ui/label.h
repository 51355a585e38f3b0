#pragma once

// A line of text on a form: a caption in code page 949 drawn in the label's font. With AutoSize
// on (the default) the label takes the size its caption measures in its font, and takes it again
// whenever caption, font or AutoSize change; a right-justified label keeps its right edge, any
// other its left edge. It shows its parent's colour behind the text (ParentColor) until given a
// colour of its own. Its text is laid out once and kept for every repaint until the caption or
// the font changes: a caption line that a window repaints with each video picture costs no new
// layout (a width of its own does not enter the layout, which never wraps). Used by the controls
// for status texts, time displays and captions; UI thread only.

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/painting.h"

#include <optional>
#include <string>

namespace tuvi::ui {

enum Alignment { taLeftJustify, taRightJustify, taCenter };

class Label : public Control {
public:
    explicit Label(Component* owner = nullptr);

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);

    const Font& font() const { return m_font; }
    void set_font(Font font);

    bool auto_size() const { return m_auto_size; }
    void set_auto_size(bool auto_size);

    // How the text sits inside the label's width.
    Alignment alignment() const { return m_alignment; }
    void set_alignment(Alignment alignment)
    {
        m_alignment = alignment;
        invalidate();
    }

    // A transparent label draws no background of its own.
    bool transparent() const { return m_transparent; }
    void set_transparent(bool transparent)
    {
        m_transparent = transparent;
        invalidate();
    }
    void draw(cairo_t* cairo) const override;

private:
    void adjust_bounds();

    std::string m_caption;
    Font m_font;
    // The caption laid out in the font, from the first repaint after either changed.
    mutable std::optional<TextLine> m_text;
    bool m_auto_size { true };
    Alignment m_alignment { taLeftJustify };
    bool m_transparent { false };
};

}
