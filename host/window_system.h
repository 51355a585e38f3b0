#pragma once

// Real windows for the host (tuvi open), on SDL2 over X11: each window shows one control tree
// (the page's browser, or a modal form) and hands it the mouse and the keyboard. The X
// connection is watched on the loop, so the process sleeps until the user or a timer does
// something; after each round of events every window is drawn again, and its pixels go to the
// screen only when they changed. While a modal window is open, only the newest one takes input,
// as a modal dialog's owner does. UI thread only; one WindowSystem per process.

#include "platform/loop/loop.h"
#include "platform/ui/control.h"
#include "platform/ui/mouse.h"

#include <cstdint>
#include <memory>
#include <string>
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
    // A typed character (Enter is 13, Escape 27), code page 949.
    virtual void key_press(char key) = 0;
    virtual int16_t cursor_at(int x, int y) = 0;
    // UTF-8.
    virtual std::string title() = 0;
    // The window's close button.
    virtual void close_requested() = 0;
    virtual void resized(int width, int height) = 0;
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

    // Handles every event waiting, then draws what changed. The loop's watch calls it; the host's
    // main loop calls it after everything else the loop handled.
    void service();

private:
    struct Window;
    Window* find(uint32_t sdl_id);
    void handle_events();
    void redraw();
    // Draws the window's content into its next frame; false when the content has no size.
    static bool draw_next_frame(Window& window);
    bool takes_input(const Window& window) const;

    loop::Loop& m_loop;
    int m_watch { 0 };
    int m_last_id { 0 };
    std::vector<std::unique_ptr<Window>> m_windows;
    int16_t m_cursor { 0 };
};

}
