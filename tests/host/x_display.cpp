/*
 * Starts an Xvfb server of the test's own and keeps one Xlib connection to it. The constructor
 * picks a display number from 40 to 99, skips numbers whose lock file or socket exists, starts
 * Xvfb there, and polls until a connection opens. window_pixels reads a window's pixels through
 * that connection, and request_close sends it a close request. xdotool runs the external tool with
 * DISPLAY set to this display's name.
 */
#include "tests/host/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace tuvi::test {

namespace {

constexpr int k_first_display = 40;
constexpr int k_last_display = 99;
constexpr std::chrono::seconds k_start_limit { 10 };
constexpr std::chrono::milliseconds k_poll_step { 20 };

// A window that goes away while the test reads it is an error of the moment, not the test's end
// (Xlib's own handler would exit the process).
int ignore_error(Display*, XErrorEvent*)
{
    return 0;
}

bool in_use(int number)
{
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")
        || std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

}

XDisplay::XDisplay()
{
    // The process id spreads parallel tests over 59 starting numbers. For example, pid 1234 gives
    // 1234 % 59 = 54, so the search starts at 94 and wraps from 99 to 40.
    int number = k_first_display + getpid() % (k_last_display - k_first_display);
    // At most 60 steps, so the search ends even when every number is taken.
    for (int tries = 0; in_use(number) && tries <= k_last_display - k_first_display; ++tries)
        number = number == k_last_display ? k_first_display : number + 1;
    m_name = ":" + std::to_string(number);
    // This is set before the first connection, so every later X error returns here instead of
    // ending the process.
    XSetErrorHandler(ignore_error);
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string> { "Xvfb", m_name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
    auto deadline = std::chrono::steady_clock::now() + k_start_limit;
    // Xvfb needs a moment to create its socket, so XOpenDisplay fails until then.
    while (!(m_display = XOpenDisplay(m_name.c_str()))) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("Xvfb did not start on " + m_name);
        std::this_thread::sleep_for(k_poll_step);
    }
}

XDisplay::~XDisplay()
{
    // The connection closes in the body, before the members, m_server among them, are destroyed.
    if (m_display)
        XCloseDisplay(m_display);
}

image::Bitmap XDisplay::window_pixels(unsigned long window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, window, &attributes);
    XImage* picture = XGetImage(m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    // A failed read gives an empty bitmap, which the fixture's drawn() treats as not drawn yet.
    if (!picture)
        return {};
    image::Bitmap bitmap(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(picture, x, y);
            // The 24-bit Xvfb screen keeps red in bits 16 to 23. For example, 0xC83C3C splits into
            // 200, 60, 60.
            bitmap.set_pixel(x, y, { uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel) });
        }
    }
    XDestroyImage(picture);
    return bitmap;
}

void XDisplay::request_close(unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_PROTOCOLS carries the WM_DELETE_WINDOW atom in the first long; format 32 matches data.l.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    // Xlib buffers requests, and nothing else here would send this one.
    XFlush(m_display);
}

std::string xdotool(const XDisplay& display, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { "xdotool" };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv, { { "DISPLAY", display.name() } });
}

}
