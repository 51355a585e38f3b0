#pragma once

// Pixel geometry of controls: integer coordinates, x to the right and y downwards.

namespace tuvi::ui {

struct Point {
    int x { 0 };
    int y { 0 };
    bool operator==(const Point&) const = default;
};

// A rectangle by its edges; right and bottom are one past the last pixel.
struct Rect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}
