#pragma once

// A framed container with a caption on its frame (code page 949); radio buttons inside it form
// one group. UI thread only.

#include "platform/ui/control.h"

#include <string>

namespace tuvi::ui {

class GroupBox : public Control {
public:
    explicit GroupBox(Component* owner = nullptr)
        : Control(owner)
    {
        set_parent_color(true);
    }

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption)
    {
        m_caption = std::move(caption);
        invalidate();
    }
    void draw(cairo_t* cairo) const override;

private:
    std::string m_caption;
};

}
