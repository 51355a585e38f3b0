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
#include <map>
#include <memory>

namespace tuvi::host {

struct WindowSystem::Window {
    int id { 0 };
    WindowContent* content { nullptr };
    SDL_Window* sdl { nullptr };
    bool modal { false };
    // What the window shows, kept from round to round: only the areas marked since are drawn
    // again into it and copied to the screen.
    ui::SurfacePtr frame;
    // The control the frame shows (a player's form in full screen, else the content's own).
    const ui::Control* shown { nullptr };
    // The areas marked since the last round, in window coordinates.
    std::vector<ui::Rect> changed;
    std::string title;
    bool exposed { true };
    // Where the window stood before it went full screen.
    SDL_Rect windowed {};

    void mark(ui::Rect area);
};

// A few areas are drawn one by one; beyond that, one rectangle round them all costs less than the
// bookkeeping (a playing lecture marks its picture and, twice a second, its bar's labels).
constexpr size_t k_most_areas = 8;

void WindowSystem::Window::mark(ui::Rect area)
{
    for (ui::Rect& marked : changed) {
        if (!ui::intersection(marked, area).empty()) {
            marked = ui::bounding(marked, area);
            return;
        }
    }
    changed.push_back(area);
    if (changed.size() <= k_most_areas)
        return;
    ui::Rect all;
    for (const ui::Rect& marked : changed)
        all = ui::bounding(all, marked);
    changed = { all };
}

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

// Copies the areas of the frame to the window's surface and puts them on the screen.
void show_areas(SDL_Window* window, cairo_surface_t* frame, const std::vector<ui::Rect>& areas)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(frame),
        cairo_image_surface_get_width(frame), cairo_image_surface_get_height(frame), 32,
        cairo_image_surface_get_stride(frame), SDL_PIXELFORMAT_RGB888);
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
        std::vector<SDL_Rect> rects;
        for (const ui::Rect& area : areas) {
            SDL_Rect from { area.left, area.top, area.width(), area.height() };
            SDL_Rect to = from;
            SDL_BlitSurface(source, &from, target, &to);
            rects.push_back(from);
        }
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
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

// The platform's key code of a key, or 0 for keys the forms do not know.
ui::KeyCode virtual_key(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<ui::KeyCode>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<ui::KeyCode>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<ui::KeyCode>(ui::VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return ui::VK_RETURN;
    case SDLK_ESCAPE:
        return ui::VK_ESCAPE;
    case SDLK_BACKSPACE:
        return ui::VK_BACK;
    case SDLK_TAB:
        return ui::VK_TAB;
    case SDLK_SPACE:
        return ui::VK_SPACE;
    case SDLK_LEFT:
        return ui::VK_LEFT;
    case SDLK_RIGHT:
        return ui::VK_RIGHT;
    case SDLK_UP:
        return ui::VK_UP;
    case SDLK_DOWN:
        return ui::VK_DOWN;
    case SDLK_LEFTBRACKET:
        return ui::VK_OEM_4;
    case SDLK_RIGHTBRACKET:
        return ui::VK_OEM_6;
    default:
        return 0;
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
    for (auto& window : m_windows) {
        window->content->watch_changes(nullptr);
        SDL_DestroyWindow(window->sdl);
    }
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
    Window* marked = window.get();
    content.watch_changes([this, marked](ui::Rect area) { changed(*marked, area); });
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
    (*found)->content->watch_changes(nullptr);
    SDL_DestroyWindow((*found)->sdl);
    m_windows.erase(found);
    // The keys go back to the window below, as a window manager gives them back to a dialog's
    // owner; without one (a bare X server) they would go nowhere.
    if (!m_windows.empty())
        SDL_SetWindowInputFocus(m_windows.back()->sdl);
}

std::pair<int, int> WindowSystem::set_full_screen(int id, bool full_screen)
{
    Window* window = find_id(id);
    if (!window)
        return {};
    SDL_Rect place = window->windowed;
    if (full_screen) {
        SDL_GetWindowPosition(window->sdl, &window->windowed.x, &window->windowed.y);
        SDL_GetWindowSize(window->sdl, &window->windowed.w, &window->windowed.h);
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window->sdl), 0), &place);
    }
    SDL_SetWindowFullscreen(window->sdl, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // A window manager places a full-screen window itself; without one (Xvfb, a bare X server)
    // nobody would, so the window is placed over the display, and back, here as well.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window->sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
        XMoveResizeWindow(info.info.x11.display, info.info.x11.window, place.x, place.y, static_cast<unsigned>(place.w),
            static_cast<unsigned>(place.h));
        XFlush(info.info.x11.display);
    }
    window->exposed = true;
    return { place.w, place.h };
}

WindowSystem::Window* WindowSystem::find_id(int id)
{
    for (auto& window : m_windows) {
        if (window->id == id)
            return window.get();
    }
    return nullptr;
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
        case SDL_KEYDOWN: {
            if (!(window = find(event.key.windowID)) || !takes_input(*window))
                break;
            ui::KeyCode key = virtual_key(event.key.keysym.sym);
            bool acted = key && window->content->key_down(key, keys_of(event.key.keysym.mod));
            // The content may have closed the window.
            if (!acted && find(event.key.windowID))
                if (char typed = control_character(event.key.keysym.sym))
                    window->content->key_press(typed);
            break;
        }
        case SDL_TEXTINPUT:
            if (!(window = find(event.text.windowID)) || !takes_input(*window))
                break;
            window->content->text_input(event.text.text);
            break;
        default:
            break;
        }
    }
}

void WindowSystem::draw(Window& window)
{
    const ui::Control& control = window.content->control();
    int width = control.width(), height = control.height();
    if (width <= 0 || height <= 0)
        return;
    bool whole = window.exposed || &control != window.shown || !window.frame
        || cairo_image_surface_get_width(window.frame.get()) != width
        || cairo_image_surface_get_height(window.frame.get()) != height;
    if (!whole && window.changed.empty())
        return;
    std::vector<ui::Rect> areas;
    if (whole) {
        if (!window.frame || cairo_image_surface_get_width(window.frame.get()) != width
            || cairo_image_surface_get_height(window.frame.get()) != height)
            window.frame.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        areas = { { 0, 0, width, height } };
    } else {
        for (const ui::Rect& area : window.changed) {
            ui::Rect inside = ui::intersection(area, { 0, 0, width, height });
            if (!inside.empty())
                areas.push_back(inside);
        }
    }
    window.changed.clear();
    window.exposed = false;
    window.shown = &control;
    ui::CairoPtr owned(cairo_create(window.frame.get()));
    cairo_t* cairo = owned.get();
    for (const ui::Rect& area : areas) {
        cairo_save(cairo);
        cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
        cairo_clip(cairo);
        // What no control covers stays black, as on a new window.
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_paint(cairo);
        ui::draw_control(control, cairo);
        cairo_restore(cairo);
    }
    owned.reset();
    cairo_surface_flush(window.frame.get());
    if (!areas.empty())
        show_areas(window.sdl, window.frame.get(), areas);
}

void WindowSystem::changed(Window& window, ui::Rect area)
{
    window.mark(area);
    if (m_service_posted || m_drawing)
        return;
    m_service_posted = true;
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        m_service_posted = false;
        service();
    });
}

void WindowSystem::redraw()
{
    for (size_t i = 0; i < m_windows.size(); ++i) {
        Window& window = *m_windows[i];
        m_drawing = true;
        draw(window);
        m_drawing = false;
        std::string title = window.content->title();
        if (title != window.title) {
            window.title = title;
            SDL_SetWindowTitle(window.sdl, title.c_str());
        }
    }
}

}
