#include "platform/ui/label.h"
#include "platform/ui/pango_text.h"
#include "platform/ui/rendering.h"
#include "platform/ui/text_measure.h"

#include <gtest/gtest.h>

using namespace tuvi::ui;

namespace {

// Face names and texts in code page 949, as the controls hold them.
const std::string k_dotum = "\xB5\xB8\xBF\xF2";      // 돋움
const std::string k_gulim = "\xB1\xBC\xB8\xB2";      // 굴림
const std::string k_ganada = "\xB0\xA1\xB3\xAA";     // 가나
const std::string k_ready = "\xC1\xD8\xBA\xF1\xC1\xDF"; // 준비중

Font font_of(const std::string& name, int height)
{
    Font font;
    font.set_name(name);
    font.set_height(height);
    return font;
}

}

TEST(Label, AutoSizeFollowsTheCaption)
{
    Label label;
    label.set_font(font_of(k_dotum, -11));
    label.set_caption("0");
    int one = label.width();
    EXPECT_GT(one, 0);
    EXPECT_GE(label.height(), 11);

    label.set_caption("00:00 | ");
    EXPECT_GT(label.width(), 3 * one);

    Font bigger = label.font();
    bigger.set_height(-22);
    int before = label.width();
    label.set_font(bigger);
    EXPECT_GT(label.width(), before);

    label.set_caption("");
    EXPECT_EQ(label.width(), 0);
    EXPECT_GT(label.height(), 0);
}

TEST(Label, WithoutAutoSizeTheBoundsStay)
{
    Label label;
    label.set_auto_size(false);
    label.set_bounds(16, 33, 100, 12);
    label.set_caption(k_ready);
    EXPECT_EQ(label.bounds(), (Rect { 16, 33, 116, 45 }));

    label.set_auto_size(true);
    EXPECT_LT(label.width(), 100);
    EXPECT_EQ(label.left(), 16);
}

TEST(Label, RightJustifiedLabelKeepsItsRightEdge)
{
    Label label;
    label.set_alignment(taRightJustify);
    label.set_caption("0:00:00  ");
    label.set_left(200 - label.width());
    label.set_caption("10:00:00 ");
    EXPECT_EQ(label.left() + label.width(), 200);
}

TEST(Label, KoreanFacesResolveToAnInstalledKoreanFont)
{
    EXPECT_EQ(font_family_for(k_dotum), "NanumGothic");
    EXPECT_EQ(font_family_for(k_gulim), "NanumGothic");
    EXPECT_EQ(font_family_for("No Such Face"), "NanumGothic");
    EXPECT_EQ(font_family_for(""), "NanumGothic");
    EXPECT_EQ(font_family_for("nanumgothic"), "nanumgothic"); // installed: kept as named
}

TEST(Label, HangulMeasuresAsFullWidthSyllables)
{
    Font font = font_of(k_gulim, -12);
    TextSize two = measure_text(font, k_ganada);
    TextSize one = measure_text(font, k_ganada.substr(0, 2));
    // A Hangul syllable in a Korean face is about one character height wide; a missing glyph
    // would be drawn as a hex box or not at all.
    EXPECT_GE(two.width, 2 * 12 * 8 / 10);
    EXPECT_LE(two.width, 2 * 12 * 12 / 10);
    EXPECT_NEAR(two.width, 2 * one.width, 1);
    EXPECT_GT(two.width, measure_text(font, "ii").width);
}

TEST(Label, RepaintsKeepItsLayoutUntilTheCaptionOrTheFontChanges)
{
    Label label;
    label.set_auto_size(false);
    label.set_bounds(0, 0, 200, 20);
    label.set_caption(k_ready);
    label.set_font(font_of(k_dotum, -12));
    auto layouts_for = [&](auto&& step) {
        int before = text_layouts_made();
        step();
        return text_layouts_made() - before;
    };

    tuvi::image::Bitmap first;
    EXPECT_EQ(layouts_for([&] { first = draw_to_bitmap(label); }), 1);
    EXPECT_EQ(layouts_for([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(draw_to_bitmap(label) == first) << "a kept layout draws as a new one";
    }),
        0)
        << "repaints on new surfaces, the caption unchanged";
    EXPECT_EQ(layouts_for([&] {
        label.set_bounds(0, 0, 300, 20);
        draw_to_bitmap(label);
    }),
        0)
        << "the layout does not depend on the width";

    EXPECT_EQ(layouts_for([&] {
        label.set_caption(k_ganada);
        draw_to_bitmap(label);
        draw_to_bitmap(label);
    }),
        1);
    EXPECT_EQ(layouts_for([&] {
        label.set_font(font_of(k_gulim, -20));
        draw_to_bitmap(label);
        draw_to_bitmap(label);
    }),
        1);
}
