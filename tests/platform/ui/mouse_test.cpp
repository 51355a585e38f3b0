#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

std::string xy(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// A form with a panel, a hit region in the panel and a label lying over the region's corner:
//   Form 200 x 200
//   Panel at 10,10 size 100 x 100
//     Region at 20,20 size 30 x 30   (form 30..60)
//     Label  at 40,40 size 30 x 30   (form 50..80), added last: topmost
// Every control writes its mouse events into `log`.
class MouseTest : public testing::Test {
protected:
    MouseTest()
    {
        form.set_name("Form");
        form.set_bounds(0, 0, 200, 200);
        panel.set_name("Panel");
        panel.set_parent(&form);
        panel.set_bounds(10, 10, 100, 100);
        region.set_name("Region");
        region.set_parent(&panel);
        region.set_bounds(20, 20, 30, 30);
        label.set_name("Label");
        label.set_parent(&panel);
        label.set_auto_size(false);
        label.set_bounds(40, 40, 30, 30);
        for (Control* c : std::vector<Control*> { &form, &panel, &region, &label })
            watch(*c);
    }

    void watch(Control& c)
    {
        std::string n = c.name();
        c.on_mouse_down = [this, n](MouseButton b, ShiftState, int x, int y) {
            log.push_back("down" + std::to_string(b) + " " + n + " " + xy(x, y));
        };
        c.on_mouse_move = [this, n](ShiftState, int x, int y) { log.push_back("move " + n + " " + xy(x, y)); };
        c.on_mouse_up = [this, n](MouseButton b, ShiftState, int x, int y) {
            log.push_back("up" + std::to_string(b) + " " + n + " " + xy(x, y));
        };
        c.on_click = [this, n] { log.push_back("click " + n); };
        c.on_dbl_click = [this, n] { log.push_back("dblclick " + n); };
    }

    Form form;
    Panel& panel = create<Panel>(form);
    MouseRegion& region = create<MouseRegion>(form);
    Label& label = create<Label>(form);
    std::vector<std::string> log;
};

}

TEST_F(MouseTest, TopmostVisibleEnabledControlGetsThePress)
{
    struct Case {
        const char* what;
        bool label_visible, region_enabled, panel_enabled;
        int x, y;
        const char* expected;
    };
    const Case cases[] = {
        { "overlap: the label lies on top", true, true, true, 55, 55, "down0 Label 5,5" },
        { "region alone", true, true, true, 35, 35, "down0 Region 5,5" },
        { "hidden label is skipped", false, true, true, 55, 55, "down0 Region 25,25" },
        { "disabled region is skipped", false, false, true, 55, 55, "down0 Panel 45,45" },
        { "disabled panel takes its children with it", true, true, false, 55, 55, "down0 Form 55,55" },
        { "outside every child", true, true, true, 150, 150, "down0 Form 150,150" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label.set_visible(c.label_visible);
        region.set_enabled(c.region_enabled);
        panel.set_enabled(c.panel_enabled);
        log.clear();
        form.mouse_down(mbLeft, c.x, c.y);
        form.mouse_up(mbLeft, c.x, c.y);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.expected);
    }

    log.clear();
    form.mouse_down(mbLeft, 250, 10); // outside the form
    form.set_enabled(false);
    form.mouse_down(mbLeft, 35, 35);
    EXPECT_TRUE(log.empty());
}

TEST_F(MouseTest, PressCapturesTheMouseUntilRelease)
{
    form.mouse_down(mbLeft, 35, 36);
    EXPECT_EQ(form.mouse_capture(), &region);
    form.mouse_move(5, 5);      // over the form
    form.mouse_move(150, 150);  // far right and below
    form.mouse_move(55, 55);    // over the label
    form.mouse_up(mbLeft, 0, 0);
    EXPECT_EQ(form.mouse_capture(), nullptr);
    form.mouse_move(150, 150);

    EXPECT_EQ(log,
        (std::vector<std::string> {
            "down0 Region 5,6",
            "move Region -25,-25",
            "move Region 120,120",
            "move Region 25,25",
            "up0 Region -30,-30", // released outside: no click
            "move Form 150,150",
        }));
}

TEST_F(MouseTest, ClickAndDoubleClickSequences)
{
    struct Case {
        const char* what;
        std::vector<std::string> steps; // "d" down, "u" up, "D" second press of a double click; then x,y
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "press and release inside", { "d 35,35", "u 36,37" },
            { "down0 Region 5,5", "up0 Region 6,7", "click Region" } },
        { "released outside: no click", { "d 35,35", "u 70,70" }, { "down0 Region 5,5", "up0 Region 40,40" } },
        { "pressed on the form, released over the region: the form clicks", { "d 5,5", "u 35,35" },
            { "down0 Form 5,5", "up0 Form 35,35", "click Form" } },
        { "double click", { "d 35,35", "u 35,35", "D 35,35", "u 35,35" },
            { "down0 Region 5,5", "up0 Region 5,5", "click Region", "dblclick Region", "up0 Region 5,5" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        for (const std::string& step : c.steps) {
            int x = std::stoi(step.substr(2));
            int y = std::stoi(step.substr(step.find(',') + 1));
            if (step[0] == 'd')
                form.mouse_down(mbLeft, x, y);
            else if (step[0] == 'D')
                form.mouse_double_click(mbLeft, x, y);
            else
                form.mouse_up(mbLeft, x, y);
        }
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(MouseTest, OnlyTheLeftButtonClicks)
{
    form.mouse_down(mbRight, 35, 35);
    form.mouse_up(mbRight, 35, 35);
    form.mouse_double_click(mbMiddle, 35, 35); // a plain press for other buttons
    form.mouse_up(mbMiddle, 35, 35);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "down1 Region 5,5", "up1 Region 5,5", "down2 Region 5,5", "up2 Region 5,5" }));
}

TEST_F(MouseTest, ShiftStateCarriesKeysAndHeldButtons)
{
    std::vector<ShiftState> seen;
    region.on_mouse_down = [&](MouseButton, ShiftState shift, int, int) { seen.push_back(shift); };
    region.on_mouse_move = [&](ShiftState shift, int, int) { seen.push_back(shift); };
    region.on_mouse_up = [&](MouseButton, ShiftState shift, int, int) { seen.push_back(shift); };
    form.mouse_down(mbLeft, 35, 35, ssCtrl);
    form.mouse_move(36, 36);
    form.mouse_up(mbLeft, 36, 36);
    EXPECT_EQ(seen, (std::vector<ShiftState> { ssCtrl | ssLeft, ssLeft, 0 }));
}

TEST_F(MouseTest, HandlerMayDestroyTheControlItRunsFor)
{
    region.on_mouse_up = [&](MouseButton, ShiftState, int, int) { delete &region; };
    form.mouse_down(mbLeft, 35, 35);
    form.mouse_up(mbLeft, 35, 35);
    EXPECT_EQ(form.mouse_capture(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "down0 Region 5,5" }));
    EXPECT_EQ(form.find_component("Region"), nullptr);
}
