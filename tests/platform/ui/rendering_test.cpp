#include "platform/ui/bit_button.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/rendering.h"
#include "tests/support/bitmaps.h"

#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::ui;
using tuvi::test::filled;

namespace {

constexpr image::Rgb k_white { 255, 255, 255 };
constexpr image::Rgb k_black { 0, 0, 0 };
constexpr image::Rgb k_red { 255, 0, 0 };
constexpr image::Rgb k_blue { 0, 0, 255 };

// The smallest rectangle that holds every pixel of `colour`, or an empty one.
Rect extent_of(const image::Bitmap& bitmap, const std::function<bool(image::Rgb)>& matches)
{
    Rect found { bitmap.width(), bitmap.height(), 0, 0 };
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (matches(bitmap.pixel(x, y)))
                found = { std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                    std::max(found.bottom, y + 1) };
    return found.right == 0 ? Rect {} : found;
}

bool is_dark(image::Rgb pixel)
{
    return pixel.r < 128 && pixel.g < 128 && pixel.b < 128;
}

// A white form of 200 x 100 with no border.
struct WhiteForm {
    WhiteForm()
    {
        form.set_bounds(0, 0, 200, 100);
        form.set_color(clWhite);
    }

    // A new control of the form at those bounds on `parent`, the form itself unless named.
    template <class T>
    T& place(int left, int top, int width, int height, Control* parent = nullptr)
    {
        auto& control = create<T>(form);
        control.set_parent(parent ? parent : &form);
        control.set_bounds(left, top, width, height);
        return control;
    }

    Form form;
};

}

TEST(Rendering, FormFillsWithItsColourAndPanelsDrawTheirBevels)
{
    WhiteForm w;
    auto& panel = w.place<Panel>(10, 10, 50, 40);
    panel.set_color(clRed);
    panel.set_bevel_outer(bvRaised);
    image::Bitmap shot = draw_to_bitmap(w.form);
    ASSERT_EQ(shot.width(), 200);
    ASSERT_EQ(shot.height(), 100);
    EXPECT_EQ(shot.pixel(0, 0), k_white);
    EXPECT_EQ(shot.pixel(30, 30), k_red);
    EXPECT_EQ(shot.pixel(10, 10), k_white) << "raised: light top-left edge";
    EXPECT_EQ(shot.pixel(59, 49), (image::Rgb { 128, 128, 128 })) << "raised: shadow bottom-right edge";

    panel.set_bevel_outer(bvNone);
    EXPECT_EQ(draw_to_bitmap(w.form).pixel(10, 10), k_red);
}

TEST(Rendering, LabelTextLandsInsideItsBoundsByAlignment)
{
    WhiteForm w;
    auto& label = w.place<Label>(20, 30, 150, 20);
    label.set_auto_size(false);
    label.set_transparent(true);
    label.set_caption("\xC1\xD8\xBA\xF1\xC1\xDF 00:00"); // 준비중 00:00
    Font font = label.font();
    font.set_color(clBlack);
    label.set_font(font);

    Rect left = extent_of(draw_to_bitmap(w.form), is_dark);
    EXPECT_GE(left.left, 20);
    EXPECT_LE(left.left, 22);
    EXPECT_GE(left.top, 30);
    EXPECT_LE(left.bottom, 50);
    EXPECT_GT(left.width(), 40) << "Hangul drawn as glyphs, not missing";

    label.set_alignment(taRightJustify);
    Rect right = extent_of(draw_to_bitmap(w.form), is_dark);
    EXPECT_LE(right.right, 170);
    EXPECT_GE(right.right, 166);
    EXPECT_EQ(right.width(), left.width());

    label.set_transparent(false);
    label.set_color(clBlue);
    EXPECT_EQ(draw_to_bitmap(w.form).pixel(21, 31), k_blue);
}

TEST(Rendering, ChildrenAreClippedToTheirParentAndStackInZOrder)
{
    WhiteForm w;
    auto& holder = w.place<Panel>(50, 20, 40, 40);
    holder.set_bevel_outer(bvNone);
    holder.set_color(clWhite);
    auto& wide = w.place<Image>(-10, 10, 100, 10, &holder);
    wide.set_stretch(true);
    wide.set_picture(filled(4, 4, k_red));
    auto& above = w.place<Image>(0, 0, 10, 40, &holder);
    above.set_picture(filled(10, 40, k_blue));

    image::Bitmap shot = draw_to_bitmap(w.form);
    Rect red = extent_of(shot, [](image::Rgb p) { return p == k_red; });
    EXPECT_EQ(red, (Rect { 60, 30, 90, 40 })) << "clipped to the holder, under the blue image";
    EXPECT_EQ(shot.pixel(55, 35), k_blue);

    above.hide();
    EXPECT_EQ(extent_of(draw_to_bitmap(w.form), [](image::Rgb p) { return p == k_red; }), (Rect { 50, 30, 90, 40 }));
}

TEST(Rendering, HitRegionsAndHiddenControlsDrawNothing)
{
    WhiteForm w;
    w.place<MouseRegion>(0, 0, 200, 100);
    auto& hidden = w.place<Panel>(0, 0, 200, 100);
    hidden.set_color(clBlack);
    hidden.hide();
    image::Bitmap shot = draw_to_bitmap(w.form);
    EXPECT_EQ(extent_of(shot, [](image::Rgb p) { return p != k_white; }), Rect {});
}

TEST(Rendering, TransparentImageLetsItsBackgroundColourThrough)
{
    WhiteForm w;
    w.form.set_color(clBlue);
    image::Bitmap glyph = filled(9, 9, k_white);
    glyph.set_pixel(4, 4, k_black);
    auto& image = w.place<Image>(1, 2, 9, 9);
    image.set_picture(glyph);
    EXPECT_EQ(draw_to_bitmap(w.form).pixel(1, 2), k_white);

    image.set_transparent(true);
    image::Bitmap shot = draw_to_bitmap(w.form);
    EXPECT_EQ(shot.pixel(1, 2), k_blue);
    EXPECT_EQ(shot.pixel(5, 6), k_black);
}

// An image keeps its picture as last drawn (a window redraws a video picture many times); every
// change of the picture, its size or its transparency must still show at the next draw.
TEST(Rendering, AnImageRedrawnShowsEveryChangeOfItsPicture)
{
    WhiteForm w;
    auto& image = w.place<Image>(0, 0, 40, 20);
    image.set_stretch(true);
    image.set_picture(filled(4, 2, k_red));
    EXPECT_EQ(draw_to_bitmap(w.form).pixel(20, 10), k_red);
    EXPECT_EQ(draw_to_bitmap(w.form).pixel(20, 10), k_red) << "drawn again";

    struct Change {
        const char* what;
        std::function<void()> make;
        Rect expected_blue;
    };
    Image other;
    other.set_picture(filled(4, 2, k_blue));
    for (const Change& change : {
             Change { "a new picture", [&] { image.set_picture(filled(4, 2, k_blue)); }, { 0, 0, 40, 20 } },
             Change { "a new size", [&] { image.set_bounds(0, 0, 80, 20); }, { 0, 0, 80, 20 } },
             Change { "another image's picture", [&] { image.set_picture(filled(4, 2, k_red)); draw_to_bitmap(w.form); image.assign_picture(other); }, { 0, 0, 80, 20 } },
             Change { "transparency", [&] { image.set_transparent(true); }, {} },
         }) {
        change.make();
        EXPECT_EQ(extent_of(draw_to_bitmap(w.form), [](image::Rgb pixel) { return pixel == k_blue; }), change.expected_blue) << change.what;
    }
}

TEST(Rendering, DrawAreaCopiesThePartOfAControlAsAScreenCopyWould)
{
    WhiteForm w;
    auto& inner = w.place<Image>(8, 8, 4, 4);
    inner.set_picture(filled(4, 4, k_red));
    image::Bitmap part = draw_area(w.form, { 8, 8, 192, 92 });
    ASSERT_EQ(part.width(), 184);
    ASSERT_EQ(part.height(), 84);
    EXPECT_EQ(part.pixel(0, 0), k_red);
    EXPECT_EQ(part.pixel(4, 4), k_white);
    EXPECT_EQ(draw_area(w.form, { 190, 90, 210, 110 }).pixel(15, 15), k_black) << "outside the control";
}

TEST(Rendering, DialogPartsDrawTheirCaptionsAndState)
{
    WhiteForm w;
    w.form.set_color(clBtnFace);
    auto& radio = w.place<RadioButton>(10, 10, 120, 17);
    radio.set_caption("MP3");
    image::Bitmap unchecked = draw_to_bitmap(w.form);
    radio.set_checked(true);
    image::Bitmap checked = draw_to_bitmap(w.form);
    EXPECT_TRUE(is_dark(checked.pixel(16, 18))) << "the dot";
    EXPECT_FALSE(is_dark(unchecked.pixel(16, 18)));

    auto& button = w.place<BitBtn>(10, 40, 75, 25);
    image::Bitmap glyph = filled(24, 12, k_white);
    for (int x = 0; x < 12; ++x)
        glyph.set_pixel(x, 5, k_red);  // the enabled face: a red line
    for (int x = 12; x < 24; ++x)
        glyph.set_pixel(x, 5, k_blue); // the disabled face: a blue one
    button.set_glyph(glyph);
    button.set_num_glyphs(2);
    Rect red = extent_of(draw_to_bitmap(w.form), [](image::Rgb p) { return p == k_red; });
    EXPECT_EQ(red.width(), 12);
    EXPECT_GT(red.left, 10);
    EXPECT_LT(red.right, 85);
    button.set_enabled(false);
    EXPECT_EQ(extent_of(draw_to_bitmap(w.form), [](image::Rgb p) { return p == k_blue; }).width(), 12);

    auto& group = w.place<GroupBox>(100, 40, 90, 50);
    group.set_caption("\xC1\xD6\xC0\xC7"); // 주의
    image::Bitmap shot = draw_to_bitmap(w.form);
    EXPECT_EQ(shot.pixel(100, 80), (image::Rgb { 128, 128, 128 })) << "the frame's shadow line";
    Rect caption = extent_of(shot.copy_rect(100, 40, 90, 14), is_dark);
    EXPECT_GE(caption.left, 7);
    EXPECT_GT(caption.width(), 10);
}
