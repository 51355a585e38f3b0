#include "host/window_system.h"

#include "platform/base/error.h"
#include "platform/ui/cairo_bitmap.h"
#include "platform/ui/cursors.h"
#include "platform/ui/rendering.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <map>
#include <memory>

namespace tuvi::host {

struct WindowSystem::Window {
    int id { 0 };
    WindowContent* content { nullptr };
    SDL_Window* sdl { nullptr };
    bool modal { false };
    // The frame on screen and the one drawn next, swapped when the new one differs: a window
    // redraws after every event, and new memory for every frame cost more than drawing it.
    ui::SurfacePtr shown;
    ui::SurfacePtr next;
    std::string title;
    bool exposed { true };
};

namespace {

ui::ShiftState keys_of(uint16_t modifiers)
{
    ui::ShiftState keys = 0;
    if (modifiers & KMOD_SHIFT)
        keys |= ui::ssShift;
    if (modifiers & KMOD_ALT)
        keys |= ui::ssAlt;
    if (modifiers & KMOD_CTRL)
        keys |= ui::ssCtrl;
    return keys;
}

ui::MouseButton button_of(uint8_t button)
{
    return button == SDL_BUTTON_RIGHT ? ui::mbRight : button == SDL_BUTTON_MIDDLE ? ui::mbMiddle : ui::mbLeft;
}

bool same_pixels(cairo_surface_t* a, cairo_surface_t* b)
{
    if (!a || cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b)
        || cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b))
        return false;
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(b)) * cairo_image_surface_get_height(b);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes) == 0;
}

void show_frame(SDL_Window* window, cairo_surface_t* frame)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(frame),
        cairo_image_surface_get_width(frame), cairo_image_surface_get_height(frame), 32,
        cairo_image_surface_get_stride(frame), SDL_PIXELFORMAT_RGB888);
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    SDL_FreeSurface(source);
}

SDL_SystemCursor sdl_cursor_of(int16_t cursor)
{
    switch (cursor) {
    case ui::crHandPoint:
        return SDL_SYSTEM_CURSOR_HAND;
    case ui::crIBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case ui::crCross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case ui::crHourGlass:
        return SDL_SYSTEM_CURSOR_WAIT;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The keys that type a control character rather than text.
char control_character(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return '\r';
    case SDLK_ESCAPE:
        return 27;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return '\t';
    default:
        return 0;
    }
}

// Stock cursors are made once and kept for the process's life.
SDL_Cursor* system_cursor(SDL_SystemCursor id)
{
    static std::map<SDL_SystemCursor, SDL_Cursor*> made;
    auto [entry, added] = made.try_emplace(id, nullptr);
    if (added)
        entry->second = SDL_CreateSystemCursor(id);
    return entry->second;
}

int x_connection_of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

}

WindowSystem::WindowSystem(loop::Loop& loop)
    : m_loop(loop)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // An interrupt or a termination request ends the process as it ends every other verb.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Frames are drawn in memory and only copied to the window: X11's shared-memory copy does that
    // cheaply everywhere, while a GL-backed window surface without a graphics card (a virtual
    // machine, a remote desktop, Xvfb) runs the copy through Mesa's software renderer, which took
    // half of a playing lecture's CPU time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw base::Error(std::string("No window can be opened here (") + SDL_GetError()
            + "); tuvi open needs an X display: set DISPLAY, or use tuvi run --screenshot.");
    SDL_StartTextInput();
}

WindowSystem::~WindowSystem()
{
    if (m_watch)
        m_loop.unwatch_fd(m_watch);
    for (auto& window : m_windows)
        SDL_DestroyWindow(window->sdl);
    m_windows.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int WindowSystem::open(WindowContent& content, int width, int height, bool resizable, bool modal)
{
    Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    std::string title = content.title();
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        std::max(width, 1), std::max(height, 1), flags);
    if (!sdl)
        throw base::Error(std::string("The window cannot be opened: ") + SDL_GetError());
    auto window = std::make_unique<Window>();
    window->id = ++m_last_id;
    window->content = &content;
    window->sdl = sdl;
    window->modal = modal;
    window->title = title;
    content.resized(width, height);
    m_windows.push_back(std::move(window));
    if (!m_watch) {
        int fd = x_connection_of(sdl);
        if (fd >= 0)
            m_watch = m_loop.watch_fd(fd, loop::Loop::readable, [this](unsigned) { service(); });
    }
    service();
    return m_last_id;
}

void WindowSystem::close(int id)
{
    auto found = std::find_if(m_windows.begin(), m_windows.end(), [id](const auto& w) { return w->id == id; });
    if (found == m_windows.end())
        return;
    SDL_DestroyWindow((*found)->sdl);
    m_windows.erase(found);
}

void WindowSystem::service()
{
    // Drawing talks to the X server, which may queue events meanwhile that the watched socket no
    // longer announces: handle until none is left.
    do {
        handle_events();
        redraw();
        SDL_PumpEvents();
    } while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT));
}

WindowSystem::Window* WindowSystem::find(uint32_t sdl_id)
{
    SDL_Window* sdl = SDL_GetWindowFromID(sdl_id);
    for (auto& window : m_windows) {
        if (window->sdl == sdl)
            return window.get();
    }
    return nullptr;
}

bool WindowSystem::takes_input(const Window& window) const
{
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if ((*it)->modal)
            return it->get() == &window;
    }
    return true;
}

void WindowSystem::handle_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Window* window = nullptr;
        switch (event.type) {
        case SDL_WINDOWEVENT:
            if (!(window = find(event.window.windowID)))
                break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && takes_input(*window))
                window->content->close_requested();
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window->content->resized(event.window.data1, event.window.data2);
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                window->exposed = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!(window = find(event.button.windowID)) || !takes_input(*window))
                break;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                window->content->mouse_down(button_of(event.button.button), event.button.x, event.button.y,
                    keys_of(SDL_GetModState()), event.button.clicks == 2);
            else
                window->content->mouse_up(button_of(event.button.button), event.button.x, event.button.y,
                    keys_of(SDL_GetModState()));
            break;
        case SDL_MOUSEMOTION:
            if (!(window = find(event.motion.windowID)) || !takes_input(*window))
                break;
            window->content->mouse_move(event.motion.x, event.motion.y, keys_of(SDL_GetModState()));
            if (int16_t cursor = window->content->cursor_at(event.motion.x, event.motion.y); cursor != m_cursor) {
                m_cursor = cursor;
                SDL_SetCursor(system_cursor(sdl_cursor_of(cursor)));
            }
            break;
        case SDL_KEYDOWN:
            if (!(window = find(event.key.windowID)) || !takes_input(*window))
                break;
            if (char key = control_character(event.key.keysym.sym))
                window->content->key_press(key);
            break;
        case SDL_TEXTINPUT:
            if (!(window = find(event.text.windowID)) || !takes_input(*window))
                break;
            for (const char* c = event.text.text; *c; ++c) {
                if (static_cast<unsigned char>(*c) < 0x80)
                    window->content->key_press(*c);
            }
            break;
        default:
            break;
        }
    }
}

bool WindowSystem::draw_next_frame(Window& window)
{
    ui::Control& control = window.content->control();
    int width = control.width(), height = control.height();
    if (width <= 0 || height <= 0)
        return false;
    if (!window.next || cairo_image_surface_get_width(window.next.get()) != width
        || cairo_image_surface_get_height(window.next.get()) != height)
        window.next.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_t* cairo = cairo_create(window.next.get());
    // What no control covers stays black, as on a new window.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    ui::draw_control(control, cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(window.next.get());
    return true;
}

void WindowSystem::redraw()
{
    for (size_t i = 0; i < m_windows.size(); ++i) {
        Window& window = *m_windows[i];
        if (!draw_next_frame(window))
            continue;
        if (window.exposed || !same_pixels(window.shown.get(), window.next.get())) {
            show_frame(window.sdl, window.next.get());
            std::swap(window.shown, window.next);
            window.exposed = false;
        }
        std::string title = window.content->title();
        if (title != window.title) {
            window.title = title;
            SDL_SetWindowTitle(window.sdl, title.c_str());
        }
    }
}

}
