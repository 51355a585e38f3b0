#include "host/page_window.h"

#include <utility>

namespace tuvi::host {

namespace {

constexpr const char* k_untitled = "tuvi";

}

PageWindow::~PageWindow()
{
    m_browser.on_invalidate = nullptr;
    if (ui::Form* form = m_full_screen.get())
        form->on_invalidate = std::move(m_box_changes);
    // The window system outlives this content: its window goes with it, so that nothing there
    // reaches the content afterwards.
    if (m_id)
        m_windows.close(m_id);
}

void PageWindow::watch_changes(std::function<void(ui::Rect area)> changed)
{
    m_changed = std::move(changed);
    // The page is not shown while a form is full screen.
    m_browser.on_invalidate = [this](ui::Rect area) {
        if (m_changed && !m_full_screen.get())
            m_changed(area);
    };
}

ui::Control& PageWindow::control()
{
    if (ui::Form* form = m_full_screen.get())
        return *form;
    return m_browser;
}

void PageWindow::mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double)
{
    if (ui::Form* form = m_full_screen.get()) {
        if (second_of_double)
            form->mouse_double_click(button, x, y, keys);
        else
            form->mouse_down(button, x, y, keys);
        return;
    }
    m_browser.input().mouse_down(button, x, y, keys, second_of_double);
}

void PageWindow::mouse_move(int x, int y, ui::ShiftState keys)
{
    if (ui::Form* form = m_full_screen.get())
        form->mouse_move(x, y, keys);
    else
        m_browser.input().mouse_move(x, y, keys);
}

void PageWindow::mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys)
{
    if (ui::Form* form = m_full_screen.get())
        form->mouse_up(button, x, y, keys);
    else
        m_browser.input().mouse_up(button, x, y, keys);
}

bool PageWindow::key_down(ui::KeyCode key, ui::ShiftState shift)
{
    if (ui::Form* form = m_full_screen.get(); form && form->key_down(key, shift))
        return true;
    return m_browser.input().key_down(key, shift);
}

int16_t PageWindow::cursor_at(int x, int y)
{
    if (ui::Form* form = m_full_screen.get())
        return form->cursor_at(x, y);
    return m_browser.input().cursor_at(x, y);
}

std::string PageWindow::title()
{
    std::string title = m_browser.document_title();
    return title.empty() ? k_untitled : title;
}

void PageWindow::resized(int width, int height)
{
    if (ui::Form* form = m_full_screen.get())
        form->set_bounds(0, 0, width, height);
    else
        m_browser.set_bounds(0, 0, width, height);
}

void PageWindow::enter(ui::Form& form)
{
    if (m_full_screen.get() == &form)
        return;
    if (ui::Form* before = m_full_screen.get())
        leave(*before);
    m_box_bounds = form.bounds();
    m_full_screen = &form;
    m_box_changes = std::exchange(form.on_invalidate, [this](ui::Rect area) {
        if (m_changed)
            m_changed(area);
    });
    auto [width, height] = m_windows.set_full_screen(m_id, true);
    form.set_bounds(0, 0, width, height);
}

void PageWindow::leave(ui::Form& form)
{
    if (m_full_screen.get() != &form)
        return;
    m_full_screen = {};
    form.on_invalidate = std::move(m_box_changes);
    form.set_bounds(m_box_bounds.left, m_box_bounds.top, m_box_bounds.width(), m_box_bounds.height());
    auto [width, height] = m_windows.set_full_screen(m_id, false);
    m_browser.set_bounds(0, 0, width, height);
}

}
