#pragma once

// A radio button with a caption (code page 949). Radio buttons with the same parent form one
// group: checking one unchecks the others. A click checks the button and raises OnClick; setting
// Checked from code raises nothing. It takes the focus (TabStop), is clicked by the space bar and
// shows the focus as a dotted frame round its caption. UI thread only.

#include "platform/ui/control.h"

#include <string>

namespace tuvi::ui {

class RadioButton : public Control {
public:
    explicit RadioButton(Component* owner = nullptr)
        : Control(owner)
    {
        set_parent_color(true);
        set_tab_stop(true);
    }

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption)
    {
        m_caption = std::move(caption);
        invalidate();
    }

    bool checked() const { return m_checked; }
    void set_checked(bool checked);

    void click() override;
    void key_down(KeyCode& key, ShiftState shift) override;
    void draw(cairo_t* cairo) const override;

private:
    std::string m_caption;
    bool m_checked { false };
};

}
