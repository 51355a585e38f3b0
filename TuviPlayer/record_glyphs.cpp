#include "TuviPlayer/record_glyphs.h"

#include "platform/ui/pixel_art.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::player {

namespace {

// One face of each glyph, row by row: # the mark, . the ground, whose colour (the bottom-left
// pixel's) the button leaves undrawn.
constexpr std::array<std::string_view, 13> k_check {
    ".............",
    "...........#.",
    "..........##.",
    ".........###.",
    "........###..",
    ".#.....###...",
    ".##...###....",
    ".###.###.....",
    "..#####......",
    "...###.......",
    "....#........",
    ".............",
    ".............",
};

constexpr std::array<std::string_view, 13> k_cross {
    ".............",
    ".##.......##.",
    ".###.....###.",
    "..###...###..",
    "...###.###...",
    "....#####....",
    ".....###.....",
    "....#####....",
    "...###.###...",
    "..###...###..",
    ".###.....###.",
    ".##.......##.",
    ".............",
};

constexpr image::Rgb k_ground { 128, 128, 0 };
constexpr image::Rgb k_disabled_mark { 128, 128, 128 };
constexpr char k_disabled = '+';

// The enabled face in the mark's colour, and beside it the disabled one in grey.
image::Bitmap two_faces(std::span<const std::string_view> face, image::Rgb mark)
{
    std::vector<std::string> rows;
    for (std::string_view row : face) {
        std::string disabled(row);
        std::replace(disabled.begin(), disabled.end(), '#', k_disabled);
        rows.push_back(std::string(row) + disabled);
    }
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return ui::pixel_art(views, { { '.', k_ground }, { '#', mark }, { k_disabled, k_disabled_mark } });
}

}

image::Bitmap ok_glyph()
{
    return two_faces(k_check, { 0, 128, 0 });
}

image::Bitmap cancel_glyph()
{
    return two_faces(k_cross, { 192, 0, 0 });
}

}
