#include "platform/ui/control.h"
#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

Panel& add(Control& parent, const std::string& name, Align align, Rect bounds)
{
    auto& panel = create<Panel>(parent);
    panel.set_name(name);
    panel.set_bounds(bounds.left, bounds.top, bounds.width(), bounds.height());
    panel.set_parent(&parent);
    panel.set_align(align);
    return panel;
}

Rect rect(int left, int top, int width, int height)
{
    return { left, top, left + width, top + height };
}

}

TEST(Alignment, EveryKindTakesItsEdgeAndFollowsTheParentsSize)
{
    Panel parent;
    parent.set_bounds(0, 0, 200, 100);
    auto& top1 = add(parent, "Top1", alTop, rect(0, 0, 1, 10));
    auto& top2 = add(parent, "Top2", alTop, rect(0, 50, 1, 20));
    auto& bottom = add(parent, "Bottom", alBottom, rect(0, 0, 1, 15));
    auto& left = add(parent, "Left", alLeft, rect(0, 0, 30, 1));
    auto& right = add(parent, "Right", alRight, rect(0, 0, 40, 1));
    auto& client = add(parent, "Client", alClient, rect(0, 0, 1, 1));

    struct Case {
        int width, height;
        Rect top1, top2, bottom, left, right, client;
    };
    const Case cases[] = {
        { 200, 100, rect(0, 0, 200, 10), rect(0, 10, 200, 20), rect(0, 85, 200, 15), rect(0, 30, 30, 55),
            rect(160, 30, 40, 55), rect(30, 30, 130, 55) },
        { 300, 150, rect(0, 0, 300, 10), rect(0, 10, 300, 20), rect(0, 135, 300, 15), rect(0, 30, 30, 105),
            rect(260, 30, 40, 105), rect(30, 30, 230, 105) },
        // Too small for everything: what is left for the client is empty, never negative.
        { 50, 40, rect(0, 0, 50, 10), rect(0, 10, 50, 20), rect(0, 25, 50, 15), rect(0, 30, 30, 0),
            rect(10, 30, 40, 0), rect(30, 30, 0, 0) },
    };
    for (const Case& c : cases) {
        parent.set_bounds(0, 0, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(top1.bounds(), c.top1);
        EXPECT_EQ(top2.bounds(), c.top2);
        EXPECT_EQ(bottom.bounds(), c.bottom);
        EXPECT_EQ(left.bounds(), c.left);
        EXPECT_EQ(right.bounds(), c.right);
        EXPECT_EQ(client.bounds(), c.client);
    }
}

TEST(Alignment, CurrentPositionDecidesTheOrderWithinAGroup)
{
    Panel parent;
    parent.set_bounds(0, 0, 100, 100);
    auto& a = add(parent, "A", alTop, rect(0, 0, 100, 10));
    auto& b = add(parent, "B", alTop, rect(0, 0, 100, 20));
    // Same position: the one added first goes first.
    EXPECT_EQ(a.top(), 0);
    EXPECT_EQ(b.top(), 10);

    // Moving one above the other swaps them.
    b.set_top(-1);
    EXPECT_EQ(b.top(), 0);
    EXPECT_EQ(a.top(), 20);
    a.set_top(-5);
    EXPECT_EQ(a.top(), 0);
    EXPECT_EQ(b.top(), 10);

    // Right-aligned ones go from the right edge inwards, the rightmost first.
    auto& right_outer = add(parent, "RightOuter", alRight, rect(95, 0, 5, 1));
    auto& right_inner = add(parent, "RightInner", alRight, rect(0, 0, 8, 1));
    EXPECT_EQ(right_outer.left(), 95);
    EXPECT_EQ(right_inner.left(), 87);
}

TEST(Alignment, VisibilityAlignAndSizeChangesRealignTheSiblings)
{
    Panel parent;
    parent.set_bounds(0, 0, 100, 100);
    auto& header = add(parent, "Header", alTop, rect(0, 0, 100, 30));
    auto& body = add(parent, "Body", alClient, rect(0, 0, 1, 1));
    EXPECT_EQ(body.bounds(), rect(0, 30, 100, 70));

    header.hide();
    EXPECT_EQ(body.bounds(), rect(0, 0, 100, 100));
    header.show();
    EXPECT_EQ(body.bounds(), rect(0, 30, 100, 70));

    header.set_height(40);
    EXPECT_EQ(body.bounds(), rect(0, 40, 100, 60));

    header.set_align(alBottom);
    EXPECT_EQ(header.bounds(), rect(0, 60, 100, 40));
    EXPECT_EQ(body.bounds(), rect(0, 0, 100, 60));

    header.set_align(alNone);
    EXPECT_EQ(body.bounds(), rect(0, 0, 100, 100));

    // An aligned control cannot leave its place.
    body.set_left(25);
    EXPECT_EQ(body.left(), 0);
}

TEST(Alignment, RemovedControlLeavesItsRoomToTheOthers)
{
    Panel strip;
    strip.set_bounds(0, 0, 300, 50);
    auto& first = add(strip, "First", alLeft, rect(0, 0, 85, 50));
    auto* second = &add(strip, "Second", alLeft, rect(85, 0, 85, 50));
    auto& third = add(strip, "Third", alLeft, rect(170, 0, 85, 50));

    delete second;
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(third.left(), 85);

    third.set_parent(nullptr);
    EXPECT_EQ(strip.children().size(), 1u);
}

TEST(Alignment, NestedPanelsAreAlignedBeforeTheResizeEvent)
{
    Panel form;
    auto& bar = add(form, "Bar", alBottom, rect(0, 0, 1, 58));
    auto& track = add(bar, "Track", alClient, rect(0, 0, 1, 1));
    add(bar, "Volume", alRight, rect(0, 0, 167, 1));

    std::vector<int> track_widths_seen;
    int resizes = 0;
    bar.on_resize = [&] {
        ++resizes;
        track_widths_seen.push_back(track.width());
    };
    form.set_bounds(0, 0, 447, 398);
    EXPECT_EQ(bar.bounds(), rect(0, 340, 447, 58));
    EXPECT_EQ(track_widths_seen, (std::vector<int> { 280 }));

    // A move without a size change is no resize.
    form.set_bounds(0, 0, 447, 500);
    EXPECT_EQ(bar.top(), 442);
    EXPECT_EQ(resizes, 1);
}

TEST(Control, ParentCannotBeTheControlOrOneOfItsChildren)
{
    Panel outer;
    auto& inner = create<Panel>(outer);
    inner.set_parent(&outer);
    EXPECT_ANY_THROW(outer.set_parent(&inner));
    EXPECT_ANY_THROW(outer.set_parent(&outer));
    EXPECT_EQ(outer.parent(), nullptr);
}

TEST(Control, ParentDestroyedFirstLeavesTheChildWithoutParent)
{
    Panel child;
    {
        Panel parent;
        child.set_parent(&parent);
        child.set_align(alClient);
    }
    EXPECT_EQ(child.parent(), nullptr);
}
