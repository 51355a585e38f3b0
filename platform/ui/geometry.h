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
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

// The part both hold (empty when none).
inline Rect intersection(Rect a, Rect b)
{
    Rect both { a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom };
    return both.empty() ? Rect {} : both;
}

// The smallest rectangle that holds both; an empty one adds nothing.
inline Rect bounding(Rect a, Rect b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return { a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
        a.bottom > b.bottom ? a.bottom : b.bottom };
}

inline Rect moved(Rect r, int dx, int dy)
{
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

}
