#include "platform/ui/pixel_art.h"

namespace tuvi::ui {

image::Bitmap pixel_art(std::span<const std::string_view> rows, std::initializer_list<std::pair<char, image::Rgb>> colours)
{
    int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    image::Bitmap picture(width, static_cast<int>(rows.size()));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x) {
            for (const auto& [name, colour] : colours) {
                if (rows[y][x] == name)
                    picture.set_pixel(x, y, colour);
            }
        }
    }
    return picture;
}

}
