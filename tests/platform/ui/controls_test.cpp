#include "platform/loop/clock.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

RadioButton& radio_in(Control& parent, int top)
{
    auto& radio = create<RadioButton>(parent);
    radio.set_parent(&parent);
    radio.set_bounds(10, top, 100, 17);
    return radio;
}

}

TEST(RadioButton, CheckingOneUnchecksItsSiblingsOnly)
{
    Form form;
    form.set_bounds(0, 0, 300, 200);
    auto& group = create<GroupBox>(form);
    group.set_parent(&form);
    group.set_bounds(0, 0, 150, 100);
    auto& mp3 = radio_in(group, 10);
    auto& vod = radio_in(group, 40);
    auto& other = radio_in(form, 150); // another parent: another group
    int clicks = 0;
    vod.on_click = [&] { ++clicks; };

    mp3.set_checked(true);
    other.set_checked(true);
    vod.set_checked(true);
    EXPECT_FALSE(mp3.checked());
    EXPECT_TRUE(vod.checked());
    EXPECT_TRUE(other.checked());
    EXPECT_EQ(clicks, 0); // setting Checked from code is no click

    form.mouse_down(mbLeft, 20, 15);
    form.mouse_up(mbLeft, 20, 15);
    EXPECT_TRUE(mp3.checked());
    EXPECT_FALSE(vod.checked());

    form.mouse_down(mbLeft, 20, 45);
    form.mouse_up(mbLeft, 20, 45);
    EXPECT_TRUE(vod.checked());
    EXPECT_EQ(clicks, 1);

    vod.set_checked(false); // unchecking touches nobody else
    EXPECT_FALSE(mp3.checked());
    EXPECT_TRUE(other.checked());
}

TEST(Button, ClickSetsTheModalResultOfItsForm)
{
    Form form;
    auto& panel = create<Panel>(form);
    panel.set_parent(&form);
    auto& ok = create<Button>(form);
    ok.set_parent(&panel);
    ok.set_modal_result(mrOk);
    auto& plain = create<Button>(form);
    plain.set_parent(&panel);
    auto& refusing = create<Button>(form);
    refusing.set_parent(&panel);
    refusing.set_modal_result(mrCancel);
    refusing.on_click = [&] { form.set_modal_result(mrNone); };

    plain.click();
    EXPECT_EQ(form.modal_result(), mrNone);
    ok.click();
    EXPECT_EQ(form.modal_result(), mrOk);
    refusing.click();
    EXPECT_EQ(form.modal_result(), mrNone);

    Button loose;
    loose.set_modal_result(mrOk);
    int clicks = 0;
    loose.on_click = [&] { ++clicks; };
    loose.click();
    EXPECT_EQ(clicks, 1) << "a button on no form still runs its handler";
    EXPECT_EQ(loose.modal_result(), mrOk);
}

TEST(MouseRegion, ShowsTheHandCursorAndNothingElse)
{
    MouseRegion region;
    EXPECT_EQ(region.cursor(), crHandPoint);
    EXPECT_EQ(region.color(), clNone);
    EXPECT_TRUE(region.visible());
}

TEST(MouseRegion, ItsHandShowsOverItAndThePartsAroundLeaveTheCursorToTheirParents)
{
    Form form;
    form.set_bounds(0, 0, 100, 100);
    form.show();
    auto& panel = create<Panel>(form);
    panel.set_parent(&form);
    panel.set_bounds(0, 0, 50, 50);
    auto& region = create<MouseRegion>(form);
    region.set_parent(&panel);
    region.set_bounds(10, 10, 10, 10);
    EXPECT_EQ(form.cursor_at(15, 15), crHandPoint);
    EXPECT_EQ(form.cursor_at(5, 5), crArrow) << "no part sets one";
    form.set_cursor(crCross);
    EXPECT_EQ(form.cursor_at(5, 5), crCross) << "the panel leaves it to the form";
    EXPECT_EQ(form.cursor_at(70, 70), crCross);
    EXPECT_EQ(form.cursor_at(150, 5), crArrow) << "outside the form";
}

TEST(Form, EventsOfItsLife)
{
    std::vector<std::string> log;
    auto* form = new Form;
    auto& timer_panel = create<Panel>(*form);
    timer_panel.set_name("PlayerPanel");
    form->on_create = [&] { log.push_back("create"); };
    form->on_activate = [&] { log.push_back("activate"); };
    form->on_deactivate = [&] { log.push_back("deactivate"); };
    form->on_destroy = [&] {
        // Components still exist while OnDestroy runs.
        log.push_back(form->find_component("PlayerPanel") ? "destroy with components" : "destroy");
    };

    form->finish_create();
    form->finish_create();
    EXPECT_FALSE(form->active());
    form->activate();
    form->activate();
    EXPECT_TRUE(form->active());
    form->deactivate();
    delete form;
    EXPECT_EQ(log,
        (std::vector<std::string> { "create", "activate", "deactivate", "destroy with components" }));
}

TEST(Form, KeyPressHandlerMayChangeOrSwallowTheCharacter)
{
    Form form;
    EXPECT_EQ(form.key_press('a'), 'a');
    form.on_key_press = [](char& key) { key = key == 'x' ? 0 : static_cast<char>(key - 32); };
    EXPECT_EQ(form.key_press('a'), 'A');
    EXPECT_EQ(form.key_press('x'), 0);
}

TEST(Form, StandardStateHasThePlatformDefaults)
{
    Form form;
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(form.color(), clBtnFace);
    EXPECT_EQ(form.ax_border_style(), afbNone);
    EXPECT_EQ(form.pixels_per_inch(), 96);
    EXPECT_EQ(form.print_scale(), poProportional);
    EXPECT_TRUE(form.scaled());
    EXPECT_EQ(form.cursor(), crDefault);
    EXPECT_EQ(form.font().name(), "\xB1\xBC\xB8\xB2");
    EXPECT_EQ(form.font().height(), -12);
    EXPECT_EQ(form.font().size(), 9);
    EXPECT_EQ(form.font().charset(), HANGEUL_CHARSET);

    form.set_client_width(661);
    form.set_client_height(119);
    EXPECT_EQ(form.width(), 661);
    EXPECT_EQ(form.height(), 119);

    Font font;
    font.set_size(8);
    EXPECT_EQ(font.height(), -11);
    font.set_height(0);
    EXPECT_EQ(font.pixel_height(), 12);
}

TEST(Form, CloseAsksThenHidesOrFreesLater)
{
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop { clock };
    Component owner;
    auto& tile = create<Form>(owner);
    tile.show();
    bool allow = false;
    tile.on_close_query = [&](bool& can_close) { can_close = allow; };

    tile.close();
    EXPECT_TRUE(tile.visible());

    allow = true;
    tile.close();
    EXPECT_FALSE(tile.visible());

    tile.on_close = [](CloseAction& action) { action = caFree; };
    WeakRef<Form> weak(&tile);
    tile.close();
    EXPECT_TRUE(weak); // not inside the event that closed it
    loop.run_once();
    EXPECT_FALSE(weak);
    EXPECT_TRUE(owner.components().empty());
}
