#pragma once

// The main window of tuvi open: the page's browser filling the window (the layout follows the
// window's size), the page's title as the window's, the mouse and keys for the page, and the
// window's close button ending the run.
//
// It is also the full-screen service of the run: a control's form that asks for full screen
// (the native media player's picture) is shown alone in the window, which fills the screen; that
// form gets the mouse, and the keys first, so that it can leave on Escape; keys it leaves go on to
// the page (the player control's shortcuts). Leaving puts the form back into its box. UI thread
// only.

#include "host/window_system.h"
#include "platform/browser/web_browser.h"
#include "platform/ui/full_screen.h"

#include <functional>

namespace tuvi::host {

class PageWindow final : public WindowContent, public ui::FullScreenService {
public:
    PageWindow(browser::WebBrowser& browser, WindowSystem& windows, std::function<void()> on_close)
        : m_browser(browser)
        , m_windows(windows)
        , m_on_close(std::move(on_close))
    {
    }
    ~PageWindow() override;

    // Opens the window at that size.
    void open(int width, int height) { m_id = m_windows.open(*this, width, height, true, false); }

    ui::Control& control() override;
    void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double) override;
    void mouse_move(int x, int y, ui::ShiftState keys) override;
    void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys) override;
    bool key_down(ui::KeyCode key, ui::ShiftState shift) override;
    void key_press(char key) override { m_browser.input().key_press(key); }
    void text_input(std::string_view utf8) override { m_browser.input().text_input(utf8); }
    int16_t cursor_at(int x, int y) override;
    std::string title() override;
    void close_requested() override { m_on_close(); }
    void resized(int width, int height) override;
    void watch_changes(std::function<void(ui::Rect area)> changed) override;

    void enter(ui::Form& form) override;
    void leave(ui::Form& form) override;

private:
    browser::WebBrowser& m_browser;
    WindowSystem& m_windows;
    std::function<void()> m_on_close;
    int m_id { 0 };
    // Where the areas to draw again go.
    std::function<void(ui::Rect area)> m_changed;
    // The form shown full screen, its bounds in its box before, and where its changes went then.
    ui::WeakRef<ui::Form> m_full_screen;
    ui::Rect m_box_bounds;
    std::function<void(ui::Rect area)> m_box_changes;
};

}
