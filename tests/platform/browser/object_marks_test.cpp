#include "platform/browser/object_marks.h"
#include "platform/browser/page_outline.h"

#include <gtest/gtest.h>

using namespace tuvi::browser;

TEST(ObjectMarks, EachObjectElementCarriesItsKeyFirstInItsStartTag)
{
    struct Case {
        std::string html;
        std::string marked;
    };
    const Case cases[] = {
        { "<p>a</p><object id=\"A\"></object><OBJECT classid=\"x\"/>",
            "<p>a</p><object tuvi-object-key=\"0\" id=\"A\"></object><OBJECT tuvi-object-key=\"1\" classid=\"x\"/>" },
        { "<object tuvi-object-key=\"7\"><param name=\"a\" value=\"1\"></object>",
            "<object tuvi-object-key=\"0\" tuvi-object-key=\"7\"><param name=\"a\" value=\"1\"></object>" },
        { "<div>no objects</div>", "<div>no objects</div>" },
    };
    for (const Case& c : cases) {
        PageOutline outline = outline_page(c.html);
        EXPECT_EQ(mark_objects(c.html, outline), c.marked) << c.html;
    }
}

TEST(ObjectMarks, AMarkNamesAKeyOnlyAsAWholeNumber)
{
    EXPECT_EQ(object_key("0"), 0);
    EXPECT_EQ(object_key("12"), 12);
    for (const char* bad : { "", "-1", "1x", " 1", "x" })
        EXPECT_EQ(object_key(bad), std::nullopt) << bad;
}
