#pragma once

// A visible part of a form: a rectangle inside its parent, with the state and the mouse events
// every control shares. The form's mouse dispatch (Form::mouse_down and its siblings) finds the
// control under the mouse and raises its events here, with coordinates relative to the control.
//
// Children stand in z-order: the last one added is topmost. Aligned children (Align other than
// alNone) are placed again whenever this control's size changes and whenever one of them is shown,
// hidden, re-aligned or resized: top ones first from the top down, then bottom ones from the
// bottom up, then left ones, right ones, and client ones fill what is left. Within each group the
// current position decides the order (ties: z-order). Hidden children take no room.
//
// Drawing again: whatever changes how a control looks (its place, visibility, colours, and each
// kind's own setters: a picture, a caption, a check) marks its area with invalidate(). The area
// goes up through the parents, clipped to each, to the outermost control, whose OnInvalidate hears
// it in its own coordinates: the window or the page that shows the tree draws only those areas.
// A control that is not shown marks nothing.
//
// Keys: the form sends a key to the control that has its focus (key_down, key_press); a control
// takes the focus when TabStop is on and it and its parents are visible and enabled. TabOrder
// places it among its siblings for the Tab key (lower first; equal ones in the order they were
// added).
//
// The parent does not own its children (the owner does); a parent destroyed first leaves its
// children without a parent. UI thread only.

#include "platform/ui/colors.h"
#include "platform/ui/component.h"
#include "platform/ui/cursors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/mouse.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace tuvi::ui {

enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };

class Control : public Component {
public:
    explicit Control(Component* owner = nullptr);
    ~Control() override;

    Control* parent() const { return m_parent; }
    // Appends this control as the topmost child of `parent` (null: no parent). Throws
    // tuvi::base::Error when `parent` is this control or one of its children.
    void set_parent(Control* parent);
    const std::vector<Control*>& children() const { return m_children; }
    // Makes this control the topmost of its parent's children.
    void bring_to_front();

    // Bounds in the parent's coordinates, in pixels. Negative sizes are taken as 0.
    int left() const { return m_bounds.left; }
    int top() const { return m_bounds.top; }
    int width() const { return m_bounds.width(); }
    int height() const { return m_bounds.height(); }
    void set_left(int left) { set_bounds(left, top(), width(), height()); }
    void set_top(int top) { set_bounds(left(), top, width(), height()); }
    void set_width(int width) { set_bounds(left(), top(), width, height()); }
    void set_height(int height) { set_bounds(left(), top(), width(), height); }
    void set_bounds(int left, int top, int width, int height);
    Rect bounds() const { return m_bounds; }

    Align align() const { return m_align; }
    void set_align(Align align);

    bool visible() const { return m_visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    // A disabled control and everything inside it get no mouse events.
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);

    int32_t color() const { return m_color; }
    // Setting a colour of its own ends ParentColor.
    void set_color(int32_t color);
    // With ParentColor the control shows its parent's colour instead of its own.
    bool parent_color() const { return m_parent_color; }
    void set_parent_color(bool parent_color);
    // The colour the control shows: its parent's (as shown) with ParentColor, else its own.
    int32_t shown_color() const;

    bool tab_stop() const { return m_tab_stop; }
    void set_tab_stop(bool tab_stop) { m_tab_stop = tab_stop; }
    int tab_order() const { return m_tab_order; }
    void set_tab_order(int tab_order) { m_tab_order = tab_order; }
    // TabStop, and this control and every parent shown and enabled.
    bool can_focus() const;
    // Whether this control has its form's focus.
    bool focused() const;

    int16_t cursor() const { return m_cursor; }
    void set_cursor(int16_t cursor) { m_cursor = cursor; }

    // The hint text (code page 949) and whether it shows when the mouse rests on the control.
    const std::string& hint() const { return m_hint; }
    void set_hint(std::string hint) { m_hint = std::move(hint); }
    bool show_hint() const { return m_show_hint; }
    void set_show_hint(bool show_hint) { m_show_hint = show_hint; }

    // Marks all of this control, or `area` of it (in its coordinates), to be drawn again.
    void invalidate();
    void invalidate(Rect area);

    // Places the aligned children again; every change that moves them calls it already.
    void realign();

    // The topmost visible, enabled control at (x, y) in this control's coordinates: one of the
    // descendants, else this control; null when the point is outside, or this control is hidden
    // or disabled.
    Control* control_at(int x, int y);
    // The same among the descendants only (this control's own state is not looked at).
    Control* child_at(int x, int y);
    // The cursor the mouse shows at (x, y): that of the control_at() the point, or of its nearest
    // parent that sets one (crDefault leaves it to the parent); crArrow when none does.
    int16_t cursor_at(int x, int y);

    // This control's top-left corner in the coordinates of `ancestor` (or of the outermost
    // parent, when `ancestor` is not above this control).
    Point position_in(const Control& ancestor) const;

    // A click and a double click, as the mouse dispatch raises them; controls that act on a click
    // (buttons, radio buttons) do so here, and code may call them to act as the user.
    virtual void click();
    virtual void dbl_click();

    // A key pressed while this control has the focus: OnKeyDown first; a handler or the control
    // that acts on the key sets it to 0, and the form does nothing more with it. Buttons click on
    // the space bar.
    virtual void key_down(KeyCode& key, ShiftState shift);
    // A character typed while this control has the focus (code page 949; 0 once taken).
    virtual void key_press(char& key);

    // Paints this control's own face (not its children) with its top-left corner at the origin of
    // `cairo`, clipped to its bounds; rendering.h walks the tree. Plain controls and hit regions
    // paint nothing.
    virtual void draw(cairo_t* cairo) const;

    // Raise the mouse events; (x, y) is relative to this control and may lie outside it while
    // the mouse is captured.
    void raise_mouse_down(MouseButton button, ShiftState shift, int x, int y);
    void raise_mouse_move(ShiftState shift, int x, int y);
    void raise_mouse_up(MouseButton button, ShiftState shift, int x, int y);

    // After every size change, once the children have been aligned.
    std::function<void()> on_resize;
    std::function<void(MouseButton button, ShiftState shift, int x, int y)> on_mouse_down;
    std::function<void(ShiftState shift, int x, int y)> on_mouse_move;
    std::function<void(MouseButton button, ShiftState shift, int x, int y)> on_mouse_up;
    std::function<void()> on_click;
    std::function<void()> on_dbl_click;
    std::function<void(KeyCode& key, ShiftState shift)> on_key_down;
    // Of the outermost control only: an area of it to draw again (see invalidate()).
    std::function<void(Rect area)> on_invalidate;

private:
    void realign_parent();
    // Marks this control's place in its parent (or all of it, without one).
    void invalidate_place();

    Control* m_parent { nullptr };
    std::vector<Control*> m_children;
    Rect m_bounds;
    Align m_align { alNone };
    bool m_visible { true };
    bool m_enabled { true };
    bool m_aligning { false };
    int32_t m_color { clBtnFace };
    bool m_parent_color { false };
    int16_t m_cursor { crDefault };
    bool m_tab_stop { false };
    int m_tab_order { 0 };
    std::string m_hint;
    bool m_show_hint { false };
};

}
