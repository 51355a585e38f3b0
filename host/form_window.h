#pragma once

// A modal form in a window of its own (the record dialog, a message box): the form at its
// design size, its caption as the window's title, the mouse for its parts, Enter for its default
// button and Escape for its cancel button (or cancel itself when it has none), and the window's
// close button closing the form, which counts as cancel. UI thread only.

#include "host/window_system.h"
#include "platform/ui/form.h"

namespace tuvi::host {

class FormWindow final : public WindowContent {
public:
    explicit FormWindow(ui::Form& form)
        : m_form(form)
    {
    }

    ui::Control& control() override { return m_form; }
    void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double) override;
    void mouse_move(int x, int y, ui::ShiftState keys) override { m_form.mouse_move(x, y, keys); }
    void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys) override { m_form.mouse_up(button, x, y, keys); }
    void key_press(char key) override;
    int16_t cursor_at(int x, int y) override { return m_form.cursor_at(x, y); }
    std::string title() override;
    void close_requested() override { m_form.close(); }
    void resized(int, int) override { }

private:
    ui::Form& m_form;
};

}
