#pragma once

// An X display of the test's own: Xvfb started on a free display number and stopped when the
// test ends, with what the window tests do on it besides xdotool: read a window's pixels and ask
// a window to close as a window manager's close button does.

#include "platform/image/bitmap.h"
#include "tests/support/child_process.h"

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace tuvi::test {

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return m_name; }

    image::Bitmap window_pixels(unsigned long window);
    // WM_DELETE_WINDOW, as a window manager sends it for the close button.
    void request_close(unsigned long window);

private:
    std::string m_name;
    std::unique_ptr<ChildProcess> m_server;
    Display* m_display { nullptr };
};

// Runs xdotool on the display with these arguments and returns its output.
std::string xdotool(const XDisplay& display, const std::vector<std::string>& arguments);

}
