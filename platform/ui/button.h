#pragma once

// A push button with a caption (code page 949). A click raises OnClick; a button with a
// ModalResult other than mrNone first sets it on the form it stands on, which ends that form's
// modal loop (the OnClick handler may set the form's ModalResult back to mrNone to keep it open).
// Default and Cancel mark the dialog's default and cancel buttons, which the form clicks for Enter
// and Escape. A button takes the focus (TabStop) and clicks on the space bar; the focused one
// shows a dotted frame. UI thread only.

#include "platform/image/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/modal_result.h"

#include <string>

namespace tuvi::ui {

class Button : public Control {
public:
    explicit Button(Component* owner = nullptr)
        : Control(owner)
    {
        set_tab_stop(true);
    }

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption)
    {
        m_caption = std::move(caption);
        invalidate();
    }

    int modal_result() const { return m_modal_result; }
    void set_modal_result(int modal_result) { m_modal_result = modal_result; }

    bool is_default() const { return m_default; }
    void set_default(bool is_default)
    {
        m_default = is_default;
        invalidate();
    }
    bool cancel() const { return m_cancel; }
    void set_cancel(bool cancel) { m_cancel = cancel; }

    void click() override;
    void key_down(KeyCode& key, ShiftState shift) override;
    void draw(cairo_t* cairo) const override;

protected:
    // The raised face with the caption centred, and `glyph` (may be empty) left of the caption.
    void draw_face(cairo_t* cairo, const image::Bitmap& glyph) const;

private:
    std::string m_caption;
    int m_modal_result { mrNone };
    bool m_default { false };
    bool m_cancel { false };
};

}
