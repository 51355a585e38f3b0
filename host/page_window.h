#pragma once

// The main window of tuvi open: the page's browser filling the window (the layout follows the
// window's size), the page's title as the window's, the mouse and keys for the page, and the
// window's close button ending the run. UI thread only.

#include "host/window_system.h"
#include "platform/browser/web_browser.h"

#include <functional>

namespace tuvi::host {

class PageWindow final : public WindowContent {
public:
    PageWindow(browser::WebBrowser& browser, std::function<void()> on_close)
        : m_browser(browser)
        , m_on_close(std::move(on_close))
    {
    }

    ui::Control& control() override { return m_browser; }
    void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double) override
    {
        m_browser.input().mouse_down(button, x, y, keys, second_of_double);
    }
    void mouse_move(int x, int y, ui::ShiftState keys) override { m_browser.input().mouse_move(x, y, keys); }
    void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys) override
    {
        m_browser.input().mouse_up(button, x, y, keys);
    }
    void key_press(char key) override { m_browser.input().key_press(key); }
    int16_t cursor_at(int x, int y) override { return m_browser.input().cursor_at(x, y); }
    std::string title() override;
    void close_requested() override { m_on_close(); }
    void resized(int width, int height) override { m_browser.set_bounds(0, 0, width, height); }

private:
    browser::WebBrowser& m_browser;
    std::function<void()> m_on_close;
};

}
