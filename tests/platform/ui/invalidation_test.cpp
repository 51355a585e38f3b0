// What a window draws again: the areas controls mark when they change, as the outermost control
// hears them.

#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "tests/support/bitmaps.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tuvi;
using namespace tuvi::ui;

namespace {

// A form with a panel at 100, 50 (200 x 100) holding a label and an image.
struct Marked {
    Marked()
    {
        form.set_bounds(0, 0, 400, 300);
        panel.set_parent(&form);
        panel.set_bounds(100, 50, 200, 100);
        label.set_parent(&panel);
        label.set_auto_size(false);
        label.set_bounds(10, 20, 50, 12);
        image.set_parent(&panel);
        image.set_bounds(150, 80, 100, 40); // past the panel's right and bottom edges
        form.on_invalidate = [this](Rect area) { areas.push_back(area); };
    }

    std::vector<Rect> take() { return std::exchange(areas, {}); }

    Form form;
    Panel& panel { create<Panel>(form) };
    Label& label { create<Label>(form) };
    Image& image { create<Image>(form) };
    std::vector<Rect> areas;
};

}

TEST(Invalidation, AChangeMarksItsAreaInTheOutermostControlsCoordinates)
{
    Marked m;
    m.label.set_caption("x");
    EXPECT_EQ(m.take(), (std::vector<Rect> { { 110, 70, 160, 82 } }));
    m.image.set_picture(test::filled(4, 4, { 1, 2, 3 }));
    EXPECT_EQ(m.take(), (std::vector<Rect> { { 250, 130, 300, 150 } })) << "clipped to the panel";
    m.label.set_left(30);
    EXPECT_EQ(m.take(), (std::vector<Rect> { { 110, 70, 160, 82 }, { 130, 70, 180, 82 } })) << "where it was and is";
    m.label.hide();
    EXPECT_EQ(m.take(), (std::vector<Rect> { { 130, 70, 180, 82 } }));
    m.label.set_caption("y");
    EXPECT_TRUE(m.take().empty()) << "a hidden control shows nothing to draw again";
    m.panel.hide();
    m.take();
    m.image.set_picture({});
    EXPECT_TRUE(m.take().empty()) << "nor does one inside a hidden parent";
}

TEST(Invalidation, NothingChangedMarksNothing)
{
    Marked m;
    m.label.set_caption("same");
    m.take();
    m.label.set_caption("same");
    m.label.set_bounds(10, 20, 50, 12);
    m.panel.set_enabled(true);
    EXPECT_TRUE(m.take().empty());
}
