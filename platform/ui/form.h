#pragma once

// A form: the surface a control shows and the top of its control tree, or a small form placed
// inside another one (a bookmark tile). It keeps the form state the automation surface reads and
// writes, raises the form events, takes the mouse input of its window (mouse_down and siblings,
// in form coordinates) and runs modally through the dialog service.
//
// Keys: the form holds the focus (the control keys go to) and moves it with Tab and Shift+Tab
// through its focusable controls in tab order; a mouse press gives it to the nearest focusable
// control under the mouse. With KeyPreview the form's own OnKeyDown sees every key first. Enter
// clicks the focused button, else the default button; Escape clicks the cancel button, else ends a
// modal loop with mrCancel: so a dialog answers the keyboard by itself, whoever shows it.
//
// Life: make the components, then call finish_create() to raise OnCreate; OnDestroy is raised
// when the form is destroyed, while its components still exist (a derived form's own members are
// gone by then, so it cleans those up in its own destructor). A form is hidden until shown; its
// client area is the whole form. UI thread only.

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/mouse_dispatcher.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::ui {

enum AxBorderStyle { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum PrintScale { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum CloseAction { caNone, caHide, caFree };

class Form : public Control {
public:
    explicit Form(Component* owner = nullptr);
    ~Form() override;

    // The design size; the same as Width and Height, as the form has no frame.
    int client_width() const { return width(); }
    void set_client_width(int width) { set_width(width); }
    int client_height() const { return height(); }
    void set_client_height(int height) { set_height(height); }

    // Code page 949.
    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption) { m_caption = std::move(caption); }

    const Font& font() const { return m_font; }
    // The form's parts without a font of their own draw in it: all of the form is drawn again.
    void set_font(Font font)
    {
        m_font = std::move(font);
        invalidate();
    }

    // Plain state for the automation surface and the renderer.
    int border_width() const { return m_border_width; }
    void set_border_width(int width)
    {
        m_border_width = width;
        invalidate();
    }
    AxBorderStyle ax_border_style() const { return m_ax_border_style; }
    void set_ax_border_style(AxBorderStyle style)
    {
        m_ax_border_style = style;
        invalidate();
    }
    bool key_preview() const { return m_key_preview; }
    void set_key_preview(bool key_preview) { m_key_preview = key_preview; }
    bool auto_scroll() const { return m_auto_scroll; }
    void set_auto_scroll(bool auto_scroll) { m_auto_scroll = auto_scroll; }
    bool auto_size() const { return m_auto_size; }
    void set_auto_size(bool auto_size) { m_auto_size = auto_size; }
    int pixels_per_inch() const { return m_pixels_per_inch; }
    void set_pixels_per_inch(int pixels_per_inch) { m_pixels_per_inch = pixels_per_inch; }
    PrintScale print_scale() const { return m_print_scale; }
    void set_print_scale(PrintScale print_scale) { m_print_scale = print_scale; }
    bool scaled() const { return m_scaled; }
    void set_scaled(bool scaled) { m_scaled = scaled; }
    bool drop_target() const { return m_drop_target; }
    void set_drop_target(bool drop_target) { m_drop_target = drop_target; }
    const std::string& help_file() const { return m_help_file; }
    void set_help_file(std::string help_file) { m_help_file = std::move(help_file); }
    bool double_buffered() const { return m_double_buffered; }
    void set_double_buffered(bool double_buffered) { m_double_buffered = double_buffered; }

    void draw(cairo_t* cairo) const override;
    // Raises OnCreate, once; call it when the form's components exist.
    void finish_create();

    // Active is read only: activate() and deactivate() change it and raise OnActivate and
    // OnDeactivate when it changes.
    bool active() const { return m_active; }
    void activate();
    void deactivate();

    // The control with the focus, or null.
    Control* focused() const { return m_focus.get(); }
    // Gives the focus to `control` (null: to none). Returns false, changing nothing, when the
    // control is not on this form or cannot take the focus.
    bool set_focus(Control* control);
    // Moves the focus to the next focusable control in tab order (the previous one when not
    // `forward`), round the end. Returns false when no control can take it.
    bool focus_next(bool forward = true);
    // The focusable controls in the order Tab visits them.
    std::vector<Control*> tab_sequence();

    // A key pressed on the form (see above). Returns true when something acted on it; a key that
    // types a character (Enter, Escape, Tab, Backspace) then types nothing.
    bool key_down(KeyCode key, ShiftState shift = 0);
    // A character typed on the form: OnKeyPress may change it (0 swallows it), then the focused
    // control gets it. Returns the character the form went on with.
    char key_press(char key);
    // Typed text, UTF-8 (as an input method delivers it): converted to code page 949 and typed
    // byte by byte; characters code page 949 lacks type '?'.
    void text_input(std::string_view utf8);

    // Raises OnPaint; the renderer calls it when it draws the form.
    void paint();

    // Any value but mrNone ends a modal loop on this form.
    int modal_result() const { return m_modal_result; }
    void set_modal_result(int modal_result) { m_modal_result = modal_result; }

    // Shows the form modally through the dialog service and returns its modal result.
    int show_modal();
    // For dialog services: shows the form and runs a nested loop on Loop::current() until
    // ModalResult is set (timers and sockets go on meanwhile), then hides it. A loop that ends
    // with nothing left to happen counts as cancel. Returns the modal result.
    int run_modal_loop();
    bool in_modal_loop() const { return m_in_modal_loop; }

    // Asks OnCloseQuery, then lets OnClose choose what closing does (caHide by default; caFree
    // frees the form with release(); caNone keeps it). Closing a modal form ends its loop with
    // mrCancel unless a ModalResult was set.
    void close();
    // Frees the form once the running event is over (from the loop); the form must be on the heap.
    void release();

    // Mouse input of the form's window, in form coordinates; see MouseDispatcher. The second
    // press of a double click comes as mouse_double_click instead of mouse_down.
    void mouse_down(MouseButton button, int x, int y, ShiftState keys = 0);
    void mouse_double_click(MouseButton button, int x, int y, ShiftState keys = 0);
    void mouse_move(int x, int y, ShiftState keys = 0);
    void mouse_up(MouseButton button, int x, int y, ShiftState keys = 0);
    Control* mouse_capture() const { return m_mouse.capture(); }

    std::function<void()> on_create;
    std::function<void()> on_destroy;
    std::function<void()> on_activate;
    std::function<void()> on_deactivate;
    std::function<void(char& key)> on_key_press;
    // The form's own OnKeyDown is inherited from Control: with KeyPreview it runs before the
    // focused control's, else only while no control has the focus.
    std::function<void()> on_paint;
    std::function<void(bool& can_close)> on_close_query;
    std::function<void(CloseAction& action)> on_close;

private:
    // Gives the focus to the nearest focusable control at the point, if any.
    void focus_at(int x, int y);
    void move_focus(Control* control);

    std::string m_caption;
    Font m_font;
    int m_border_width { 0 };
    AxBorderStyle m_ax_border_style { afbNone };
    bool m_key_preview { false };
    bool m_auto_scroll { true };
    bool m_auto_size { false };
    int m_pixels_per_inch { 96 };
    PrintScale m_print_scale { poProportional };
    bool m_scaled { true };
    bool m_drop_target { false };
    std::string m_help_file;
    bool m_double_buffered { false };
    bool m_created { false };
    bool m_active { false };
    int m_modal_result { mrNone };
    bool m_in_modal_loop { false };
    MouseDispatcher m_mouse { *this };
    WeakRef<Control> m_focus;
};

// The nearest form that holds `control` (the control itself when it is a form), or null.
Form* form_of(Control& control);
const Form* form_of(const Control& control);

// The font a control without one of its own draws its caption in: its form's, else the default.
Font parent_font(const Control& control);

}
