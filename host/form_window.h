#pragma once

// A modal form in a window of its own (the record dialog, a message box): the form at its
// design size, its caption as the window's title, the mouse and the keys for the form (which
// answers Enter, Escape and Tab itself), and the window's close button closing the form, which
// counts as cancel. UI thread only.

#include "host/window_system.h"
#include "platform/ui/form.h"

namespace tuvi::host {

class FormWindow final : public WindowContent {
public:
    explicit FormWindow(ui::Form& form)
        : m_form(form)
    {
    }
    ~FormWindow() override { m_form.on_invalidate = nullptr; }

    ui::Control& control() override { return m_form; }
    void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double) override;
    void mouse_move(int x, int y, ui::ShiftState keys) override { m_form.mouse_move(x, y, keys); }
    void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys) override { m_form.mouse_up(button, x, y, keys); }
    bool key_down(ui::KeyCode key, ui::ShiftState shift) override { return m_form.key_down(key, shift); }
    void key_press(char key) override { m_form.key_press(key); }
    void text_input(std::string_view utf8) override { m_form.text_input(utf8); }
    int16_t cursor_at(int x, int y) override { return m_form.cursor_at(x, y); }
    std::string title() override;
    void close_requested() override { m_form.close(); }
    void resized(int, int) override { }
    void watch_changes(std::function<void(ui::Rect area)> changed) override { m_form.on_invalidate = std::move(changed); }

private:
    ui::Form& m_form;
};

}
