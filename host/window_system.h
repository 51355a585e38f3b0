#pragma once

// Real windows for the host (tuvi open), on SDL2 over X11: each window shows one control tree
// (the page's browser, or a modal form) and hands it the mouse and the keyboard. The X
// connection is watched on the loop, so the process sleeps until the user or a timer does
// something. A window keeps what it shows; it draws again, and copies to the screen, only the
// areas its controls marked as changed (Control::invalidate), or all of it when it was uncovered,
// resized or shows another control; an idle window draws nothing. A mark asks the loop for a
// round of drawing, so what a timer or a socket changes shows in nested loops (a modal dialog) too. While
// a modal window is open, only the newest one takes input, as a modal dialog's owner does. UI
// thread only; one WindowSystem per process.

#include "platform/loop/loop.h"
#include "platform/ui/control.h"
#include "platform/ui/keys.h"
#include "platform/ui/mouse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace tuvi::host {

// What a window shows and where its input goes. Coordinates are the window's.
class WindowContent {
public:
    virtual ~WindowContent() = default;
    virtual ui::Control& control() = 0;
    virtual void mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double) = 0;
    virtual void mouse_move(int x, int y, ui::ShiftState keys) = 0;
    virtual void mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys) = 0;
    // A key pressed; true when something acted on it, so that the character it types (Enter 13,
    // Escape 27, Tab 9, Backspace 8) is not typed as well.
    virtual bool key_down(ui::KeyCode key, ui::ShiftState shift) = 0;
    // A control character typed, code page 949.
    virtual void key_press(char key) = 0;
    // Typed text, UTF-8, as the input method delivers it.
    virtual void text_input(std::string_view utf8) = 0;
    virtual int16_t cursor_at(int x, int y) = 0;
    // UTF-8.
    virtual std::string title() = 0;
    // The window's close button.
    virtual void close_requested() = 0;
    virtual void resized(int width, int height) = 0;
    // From now on, tell `changed` every area (window coordinates) of what the window shows that
    // must be drawn again; a null one stops it.
    virtual void watch_changes(std::function<void(ui::Rect area)> changed) = 0;
};

class WindowSystem {
public:
    // Throws tuvi::base::Error when no window can be opened (no display).
    explicit WindowSystem(loop::Loop& loop);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Opens a window of that size showing `content` (which must outlive it); a modal one takes all
    // input until it closes. Returns its id.
    int open(WindowContent& content, int width, int height, bool resizable, bool modal);
    void close(int id);
    // Makes the window fill the screen, or gives it its size again. Returns the window's size.
    std::pair<int, int> set_full_screen(int id, bool full_screen);

    // Handles every event waiting, then draws what changed. The loop's watch calls it; the host's
    // main loop calls it after everything else the loop handled.
    void service();

private:
    struct Window;
    Window* find(uint32_t sdl_id);
    Window* find_id(int id);
    void handle_events();
    void redraw();
    // Draws what changed in the window and copies it to the screen.
    static void draw(Window& window);
    bool takes_input(const Window& window) const;
    void changed(Window& window, ui::Rect area);

    loop::Loop& m_loop;
    int m_watch { 0 };
    int m_last_id { 0 };
    std::vector<std::unique_ptr<Window>> m_windows;
    int16_t m_cursor { 0 };
    // A round of drawing is posted to the loop and has not run yet.
    bool m_service_posted { false };
    // Marks made while drawing are of what is being drawn: they ask for no round of their own.
    bool m_drawing { false };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

}
