#include "platform/ui/mouse_dispatcher.h"

namespace tuvi::ui {

void MouseDispatcher::press(MouseButton button, int x, int y, ShiftState keys, bool second_of_double)
{
    WeakRef<Control> target = m_capture ? m_capture : WeakRef<Control>(target_at(x, y));
    if (!target)
        return;
    m_capture = target;
    m_buttons |= button_flag(button);
    bool double_click = second_of_double && button == mbLeft;
    if (button == mbLeft)
        m_click_armed = !double_click;
    if (double_click) {
        target->dbl_click();
        return;
    }
    Point at = relative_to(*target, x, y);
    target->raise_mouse_down(button, keys | m_buttons, at.x, at.y);
}

void MouseDispatcher::move(int x, int y, ShiftState keys)
{
    WeakRef<Control> target = m_capture ? m_capture : WeakRef<Control>(target_at(x, y));
    if (!target)
        return;
    Point at = relative_to(*target, x, y);
    target->raise_mouse_move(keys | m_buttons, at.x, at.y);
}

void MouseDispatcher::release(MouseButton button, int x, int y, ShiftState keys)
{
    WeakRef<Control> target = m_capture ? m_capture : WeakRef<Control>(target_at(x, y));
    bool click = button == mbLeft && m_click_armed;
    if (button == mbLeft)
        m_click_armed = false;
    m_buttons &= ~button_flag(button);
    if (m_buttons == 0)
        m_capture = {};
    if (!target)
        return;
    Point at = relative_to(*target, x, y);
    bool inside = at.x >= 0 && at.y >= 0 && at.x < target->width() && at.y < target->height();
    target->raise_mouse_up(button, keys | m_buttons, at.x, at.y);
    if (click && inside && target)
        target->click();
}

Control* MouseDispatcher::target_at(int x, int y) const
{
    if (!m_root.enabled() || x < 0 || y < 0 || x >= m_root.width() || y >= m_root.height())
        return nullptr;
    Control* child = m_root.child_at(x, y);
    return child ? child : &m_root;
}

Point MouseDispatcher::relative_to(const Control& target, int x, int y) const
{
    Point origin = target.position_in(m_root);
    return { x - origin.x, y - origin.y };
}

}
