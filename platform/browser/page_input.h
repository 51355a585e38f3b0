#pragma once

// The mouse and the keyboard of a page shown in a browser control: a press goes to the control
// whose box is under the mouse, in the coordinates of that control's form, and the form's own
// dispatch finds the part under it; that control keeps the mouse (capture) until the last button
// is up, and becomes the one keys go to (focus; until the first press, the page's first control
// that shows has it). The cursor is the one of the part under the
// mouse (a part that leaves it to its parent takes its parent's), else the page's. A left click on
// the page outside the controls runs the onclick script of the element under it (on_page_click).
// Coordinates are the browser control's. UI thread only.

#include "platform/ui/component.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/mouse.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tuvi::browser {

class PageView;

class PageInput {
public:
    // The view the input goes to now (laid out), or null before a page has loaded.
    explicit PageInput(std::function<PageView*()> view)
        : m_view(std::move(view))
    {
    }

    void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double);
    void mouse_move(int x, int y, ui::ShiftState keys);
    void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys);
    // Keys and typed text (code page 949 characters, or UTF-8 text), to the form that has the
    // focus (Form::key_down and its siblings); false when no form has it or nothing acted on it.
    bool key_down(ui::KeyCode key, ui::ShiftState shift);
    bool key_press(char key);
    void text_input(std::string_view utf8);

    // The cursor (ui::crArrow, ui::crHandPoint...) for the point.
    int16_t cursor_at(int x, int y);

    // The form keys go to, or null.
    ui::Form* focus() const;

    // A click on a page element with an onclick script (UTF-8), pressed and released on it.
    std::function<void(const std::string& script)> on_page_click;
    ui::Form* capture() const { return m_capture.get(); }

private:
    struct Target {
        ui::Form* form { nullptr };
        int x { 0 };
        int y { 0 };
    };
    // The captured form, else the one under the point, with the point in its coordinates.
    Target target_at(int x, int y) const;

    std::function<PageView*()> m_view;
    ui::WeakRef<ui::Form> m_capture;
    ui::WeakRef<ui::Form> m_focus;
    unsigned m_buttons { 0 };
    // The onclick script under the last left press outside the controls.
    std::string m_pressed_script;
};

}
