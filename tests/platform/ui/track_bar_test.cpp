// The track bar over its four parts, operated through its form's mouse dispatch.

#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/track_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

// Left, top, width, height.
struct Box {
    int left;
    int top;
    int width;
    int height;
};

struct Change {
    TrackChange change;
    int32_t units;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << int(c.change) << ":" << c.units;
}

// One bar on a form at the origin: the track 200 pixels wide from x 20, the knob 10 x 16 at the
// hit area's top, the hit area over the track. A scale of 1000 gives 5 units a pixel.
struct Bar {
    Bar(Form& form, int top, KnobGrip grip, const Bar* shares_grip_with = nullptr)
        : track(create_part(form, { 20, top, 200, 20 }))
        , played(create_part(form, { 20, top, 0, 20 }))
        , knob(create_part(form, { 20, top + 2, 10, 16 }))
        , area(create<MouseRegion>(form))
        , bar({ track, played, knob, area }, grip, shares_grip_with ? &shares_grip_with->bar : nullptr)
    {
        place(form, area, { 20, top + 2, 200, 16 });
        bar.on_change = [this](TrackChange change, int32_t units) { changes.push_back({ change, units }); };
    }

    static void place(Form& form, Control& part, Box box)
    {
        part.set_parent(&form);
        part.set_bounds(box.left, box.top, box.width, box.height);
    }
    static Image& create_part(Form& form, Box box)
    {
        Image& image = create<Image>(form);
        place(form, image, box);
        return image;
    }

    Image& track;
    Image& played;
    Image& knob;
    MouseRegion& area;
    TrackBar bar;
    std::vector<Change> changes;
};

class TrackBarTest : public testing::Test {
protected:
    TrackBarTest() { form.set_bounds(0, 0, 300, 100); }

    // The mouse at (x, y) of the bar's hit area.
    void press(Bar& b, int x, int y) { form.mouse_down(mbLeft, b.area.left() + x, b.area.top() + y); }
    void move(Bar& b, int x, int y) { form.mouse_move(b.area.left() + x, b.area.top() + y); }
    void release(Bar& b, int x, int y) { form.mouse_up(mbLeft, b.area.left() + x, b.area.top() + y); }

    Form form;
    Bar bar { form, 0, KnobGrip::column };
};

TEST_F(TrackBarTest, TheScaleMapsPixelsOfTheHitAreaToUnits)
{
    EXPECT_EQ(bar.bar.units_per_pixel(), 0.0);
    bar.bar.set_scale(1000);
    EXPECT_EQ(bar.bar.units_per_pixel(), 5.0);
    EXPECT_EQ(bar.bar.units_at(41), 205);
    EXPECT_EQ(bar.bar.units_at(-3), -15);
    bar.bar.set_scale(1e12);
    EXPECT_EQ(bar.bar.units_at(200), INT32_MAX);
    EXPECT_EQ(bar.bar.units_at(-200), INT32_MIN);
    bar.area.set_width(0);
    bar.bar.set_scale(1000);
    EXPECT_EQ(bar.bar.units_per_pixel(), 0.0);
}

TEST_F(TrackBarTest, TheKnobCentresOnItsValueButNeverLeavesTheTrack)
{
    struct Case {
        double value;
        int knob_left;
    };
    const Case cases[] = {
        { 500, 115 },  // pixel 100 of the track, less half the knob
        { 501, 116 },  // the next pixel up
        { 0, 20 },     // half a knob left of the track start: held at the start
        { -50, 20 },   // before the start
        { 1000, 215 }, // the end of the track
        { 5000, 215 }, // past it: centred on the end
    };
    bar.bar.set_scale(1000);
    for (const Case& c : cases) {
        EXPECT_TRUE(bar.bar.show(c.value));
        EXPECT_EQ(bar.knob.left(), c.knob_left) << c.value;
        EXPECT_EQ(bar.played.width(), c.knob_left - 20) << c.value;
    }
    bar.played.set_width(30);
    bar.bar.park_knob();
    EXPECT_EQ(bar.knob.left(), 50);
}

TEST_F(TrackBarTest, WithoutAScaleNothingMoves)
{
    bar.played.set_width(40);
    bar.knob.set_left(55);
    EXPECT_FALSE(bar.bar.show(500));
    EXPECT_EQ(bar.knob.left(), 55);
    EXPECT_EQ(bar.played.width(), 40);
}

TEST_F(TrackBarTest, APressOffTheKnobSetsAndAGripDragsUntilTheRelease)
{
    bar.bar.set_scale(1000);
    bar.bar.show(500); // the knob over 115..125 of the form, 95..105 of the hit area
    press(bar, 40, 8);
    release(bar, 40, 8);
    EXPECT_FALSE(bar.bar.gripped());
    press(bar, 100, 8);
    EXPECT_TRUE(bar.bar.gripped());
    move(bar, 150, 8);
    move(bar, 260, 40); // the hit area keeps the mouse while it is held
    release(bar, 260, 40);
    EXPECT_FALSE(bar.bar.gripped());
    move(bar, 10, 8); // no longer gripped
    EXPECT_EQ(bar.changes, (std::vector<Change> { { TrackChange::set, 200 }, { TrackChange::dragged, 750 },
                               { TrackChange::dragged, 1300 }, { TrackChange::released, 1300 } }));
}

TEST_F(TrackBarTest, TheGripDecidesWhetherTheRowsBesideTheKnobGripIt)
{
    struct Case {
        KnobGrip grip;
        int y;
        bool gripped;
    };
    const Case cases[] = {
        { KnobGrip::column, 0, true },  // the top row of the hit area, the knob's top edge
        { KnobGrip::column, 8, true },
        { KnobGrip::inside, 0, false }, // on the knob's edge: not strictly inside
        { KnobGrip::inside, 8, true },
    };
    for (const Case& c : cases) {
        Bar b(form, 50, c.grip);
        b.bar.set_scale(1000);
        b.bar.show(500);
        press(b, 100, c.y);
        EXPECT_EQ(b.bar.gripped(), c.gripped) << int(c.grip) << " at y " << c.y;
        EXPECT_EQ(b.changes.empty(), c.gripped) << int(c.grip) << " at y " << c.y;
        release(b, 100, c.y);
        b.area.set_parent(nullptr);
    }
}

TEST_F(TrackBarTest, AGestureTurnedAwayDoesNothingAndARefusedReleaseKeepsTheGrip)
{
    bar.bar.set_scale(1000);
    bar.bar.show(500);
    std::vector<TrackGesture> allowed { TrackGesture::press };
    std::vector<TrackGesture> asked;
    bar.bar.allows = [&](TrackGesture gesture) {
        asked.push_back(gesture);
        return std::find(allowed.begin(), allowed.end(), gesture) != allowed.end();
    };
    press(bar, 100, 8);
    move(bar, 150, 8);
    release(bar, 150, 8);
    EXPECT_TRUE(bar.bar.gripped());
    EXPECT_TRUE(bar.changes.empty());
    EXPECT_EQ(asked, (std::vector<TrackGesture> { TrackGesture::press, TrackGesture::move, TrackGesture::release }));
    allowed = {};
    press(bar, 40, 8);
    EXPECT_TRUE(bar.changes.empty());
}

TEST_F(TrackBarTest, BarsThatShareAGripDragTogether)
{
    Bar other(form, 50, KnobGrip::inside, &bar);
    Bar alone(form, 25, KnobGrip::inside);
    for (Bar* b : { &bar, &other, &alone }) {
        b->bar.set_scale(1000);
        b->bar.show(500);
    }
    press(bar, 100, 8);
    release(bar, 100, 8);
    bar.bar.allows = [](TrackGesture gesture) { return gesture != TrackGesture::release; };
    press(bar, 100, 8);
    release(bar, 100, 8); // turned away: the knob stays gripped
    EXPECT_TRUE(other.bar.gripped());
    EXPECT_FALSE(alone.bar.gripped());
    move(other, 20, 8);
    move(alone, 20, 8);
    EXPECT_EQ(other.changes, (std::vector<Change> { { TrackChange::dragged, 100 } }));
    EXPECT_TRUE(alone.changes.empty());
    press(other, 20, 8);
    release(other, 20, 8);
    EXPECT_FALSE(bar.bar.gripped());
}

}
