// Keys on a form without a window: focus and tab order, Enter and Escape for the default and cancel
// buttons, KeyPreview, and typed text (UTF-8 in, code page 949 bytes out).

#include "platform/loop/clock.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

template <class T>
T& part(Form& form, Control& parent, const char* name, int left, int tab_order)
{
    T& control = create<T>(form);
    control.set_name(name);
    control.set_parent(&parent);
    control.set_bounds(left, 10, 60, 20);
    control.set_tab_order(tab_order);
    return control;
}

// A dialog whose parts were added in another order than they are tabbed through: OK (tab order
// 2) and Cancel (3) first, on a panel, then the two choices (0 and 1) and a label.
struct Dialog {
    Dialog()
    {
        form.set_bounds(0, 0, 400, 100);
        panel.set_parent(&form);
        panel.set_bounds(0, 0, 400, 100);
        ok.set_modal_result(mrOk);
        ok.set_default(true);
        cancel.set_modal_result(mrCancel);
        cancel.set_cancel(true);
    }

    std::vector<std::string> sequence()
    {
        std::vector<std::string> names;
        for (Control* control : form.tab_sequence())
            names.push_back(control->name());
        return names;
    }

    Form form;
    Panel& panel { create<Panel>(form) };
    Button& ok { part<Button>(form, panel, "ok", 200, 2) };
    Button& cancel { part<Button>(form, panel, "cancel", 300, 3) };
    RadioButton& first { part<RadioButton>(form, panel, "first", 0, 0) };
    RadioButton& second { part<RadioButton>(form, panel, "second", 100, 1) };
    Label& label { part<Label>(form, panel, "label", 0, 0) };
};

}

TEST(Keys, TabVisitsTheFocusableControlsInTabOrderBothWaysAndRoundTheEnd)
{
    Dialog d;
    EXPECT_EQ(d.sequence(), (std::vector<std::string> { "first", "second", "ok", "cancel" })) << "labels take no focus";
    EXPECT_EQ(d.form.focused(), nullptr);
    const struct {
        ShiftState shift;
        const char* focused;
    } steps[] = { { 0, "first" }, { 0, "second" }, { 0, "ok" }, { 0, "cancel" }, { 0, "first" }, { ssShift, "cancel" },
        { ssShift, "ok" } };
    for (const auto& step : steps) {
        EXPECT_TRUE(d.form.key_down(VK_TAB, step.shift));
        ASSERT_NE(d.form.focused(), nullptr);
        EXPECT_EQ(d.form.focused()->name(), step.focused);
    }
    d.ok.set_enabled(false);
    d.second.hide();
    EXPECT_EQ(d.sequence(), (std::vector<std::string> { "first", "cancel" })) << "hidden and disabled ones are skipped";
    EXPECT_FALSE(d.form.set_focus(&d.label));
}

TEST(Keys, AMousePressFocusesTheControlUnderIt)
{
    Dialog d;
    d.form.mouse_down(mbLeft, 305, 15);
    d.form.mouse_up(mbLeft, 305, 15);
    EXPECT_EQ(d.form.focused(), &d.cancel);
    d.form.mouse_down(mbLeft, 390, 90); // the panel: nothing focusable there
    EXPECT_EQ(d.form.focused(), &d.cancel);
}

TEST(Keys, EnterAndEscapeAnswerTheDialogThroughItsButtons)
{
    const struct {
        KeyCode key;
        Control* (*focus)(Dialog&);
        int result;
        const char* why;
    } cases[] = {
        { VK_RETURN, [](Dialog&) -> Control* { return nullptr; }, mrOk, "Enter: the default button" },
        { VK_RETURN, [](Dialog& d) -> Control* { return &d.first; }, mrOk, "Enter on a choice: the default button" },
        { VK_RETURN, [](Dialog& d) -> Control* { return &d.cancel; }, mrCancel, "Enter on a button: that button" },
        { VK_ESCAPE, [](Dialog& d) -> Control* { return &d.ok; }, mrCancel, "Escape: the cancel button" },
        { VK_SPACE, [](Dialog& d) -> Control* { return &d.ok; }, mrOk, "Space: the focused button" },
    };
    for (const auto& c : cases) {
        Dialog d;
        int clicks = 0;
        d.ok.on_click = [&] { ++clicks; };
        d.cancel.on_click = [&] { ++clicks; };
        d.form.set_focus(c.focus(d));
        EXPECT_TRUE(d.form.key_down(c.key)) << c.why;
        EXPECT_EQ(d.form.modal_result(), c.result) << c.why;
        EXPECT_EQ(clicks, 1) << c.why;
    }
}

TEST(Keys, EscapeCancelsAModalFormWithoutACancelButtonAndSpaceChecksAChoice)
{
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop(clock);
    Dialog d;
    d.cancel.set_cancel(false);
    d.cancel.set_modal_result(mrNone);
    EXPECT_FALSE(d.form.key_down(VK_ESCAPE)) << "outside a modal loop Escape means nothing";
    loop.post([&] {
        EXPECT_EQ(d.form.focused(), &d.first) << "a modal form starts with the first in tab order";
        d.form.key_down(VK_TAB);
        d.form.key_down(VK_SPACE);
        d.form.key_down(VK_ESCAPE);
    });
    EXPECT_EQ(d.form.run_modal_loop(), mrCancel);
    EXPECT_TRUE(d.second.checked());
}

TEST(Keys, KeyPreviewLetsTheFormSeeKeysBeforeTheFocusedControl)
{
    Dialog d;
    std::vector<KeyCode> seen;
    d.form.on_key_down = [&](KeyCode& key, ShiftState) {
        seen.push_back(key);
        if (key == 'F')
            key = 0;
    };
    d.form.set_focus(&d.ok);
    d.form.key_down(VK_SPACE);
    EXPECT_TRUE(seen.empty()) << "without KeyPreview the focused control has the keys";
    EXPECT_EQ(d.form.modal_result(), mrOk);

    d.form.set_modal_result(mrNone);
    d.form.set_key_preview(true);
    EXPECT_TRUE(d.form.key_down('F'));
    EXPECT_FALSE(d.form.key_down(VK_LEFT));
    EXPECT_EQ(seen, (std::vector<KeyCode> { 'F', VK_LEFT }));

    d.form.set_focus(nullptr);
    d.form.set_key_preview(false);
    d.form.key_down(VK_UP);
    EXPECT_EQ(seen.back(), VK_UP) << "with no control focused the form has the keys";
}

TEST(Keys, TypedTextArrivesAsCodePage949Bytes)
{
    Form form;
    std::string typed;
    form.on_key_press = [&](char& key) {
        typed += key;
        if (key == 'x')
            key = 0;
    };
    form.text_input("한글 a");
    EXPECT_EQ(typed, "\xC7\xD1\xB1\xDB a");
    EXPECT_EQ(form.key_press('x'), 0) << "OnKeyPress may swallow a character";
    typed.clear();
    form.text_input("\xF0\x9F\x98\x80"); // an emoji: no such character in code page 949
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.find_first_not_of('?'), std::string::npos) << typed;
}
