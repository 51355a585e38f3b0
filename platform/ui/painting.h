#pragma once

// The strokes the components paint themselves with, on a Cairo context whose origin is the
// component's top-left corner: fills in the controls' colours, the bevels of panels and buttons,
// text in a control's font, and bitmaps. UI thread only.

#include "platform/image/bitmap.h"
#include "platform/ui/cairo_bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/pango_text.h"

#include <cstdint>
#include <string_view>

typedef struct _cairo cairo_t;

namespace tuvi::ui {

enum class Bevel { raised, lowered };

void set_source_color(cairo_t* cairo, int32_t color);
// Fills the rectangle; clNone fills nothing.
void fill_rect(cairo_t* cairo, Rect area, int32_t color);
// A one-pixel frame in two colours, light on the top and left edges for a raised one, on the
// bottom and right edges for a lowered one. Returns the rectangle inside it.
Rect draw_bevel(cairo_t* cairo, Rect area, Bevel bevel);
// A one-pixel frame in one colour.
void frame_rect(cairo_t* cairo, Rect area, int32_t color);
// The dotted frame that marks the control with the keyboard's focus: every other pixel black.
void draw_focus_rect(cairo_t* cairo, Rect area);

struct TextSize {
    int width { 0 };
    int height { 0 };
};

// 8-bit text (code page 949) in a font, laid out once on `cairo`: the controls place their
// captions by its size and then draw it, without laying it out a second time at every redraw.
class TextLine {
public:
    TextLine(cairo_t* cairo, const Font& font, std::string_view ansi_text);

    TextSize size() const { return m_size; }
    // Draws the text with its top-left at (x, y) on the `cairo` it was laid out on.
    void draw(int x, int y, int32_t color) const;
    // The same on another context (a later repaint's, for a text kept between repaints): the
    // layout first takes that context's settings, and is laid out again only if they differ.
    void draw_on(cairo_t* cairo, int x, int y, int32_t color) const;

private:
    cairo_t* m_cairo;
    LayoutPtr m_layout;
    TextSize m_size;
};

// Draws `picture` into `area`, scaled to it when its size differs. A transparent picture leaves
// the pixels of its background colour (its bottom-left pixel, as the platform takes it) undrawn.
void draw_picture(cairo_t* cairo, const image::Bitmap& picture, Rect area, bool transparent = false);

// A picture's pixels made ready for Cairo once, for a picture drawn again at every redraw at
// whatever size (a page's pictures): draw() does what draw_picture does, without converting the
// pixels again. Empty for an empty picture.
class PictureSurface {
public:
    PictureSurface() = default;
    explicit PictureSurface(const image::Bitmap& picture, bool transparent = false);

    bool empty() const { return !m_surface; }
    int width() const;
    int height() const;
    void draw(cairo_t* cairo, Rect area) const;

private:
    SurfacePtr m_surface;
};

// One picture as drawn into one area, kept for the next draw: a video picture that a window
// redraws many times before the next one comes, or a tile, is scaled once and then only copied.
// Its owner clears it whenever the picture changes; the next picture is drawn into the same
// memory while the area keeps its size, so a video does not take new memory for every frame.
class DrawnPicture {
public:
    // What draw_picture draws, taken from the kept drawing when it is of this picture and the
    // area's size and transparency are those it was made for.
    void draw(cairo_t* cairo, const image::Bitmap& picture, Rect area, bool transparent) const;
    void clear() { m_current = false; }

private:
    // The drawing, of the area's size; ARGB32 for a transparent picture, else RGB24.
    mutable SurfacePtr m_surface;
    // Whether m_surface holds the picture as it is now.
    mutable bool m_current { false };
};

}
