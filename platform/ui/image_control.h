#pragma once

// An image on a form: shows its picture (a 24-bit bitmap, empty by default) at its top-left
// corner, or scaled to its whole size when Stretch is on (with Proportional, as large as it fits
// with its own aspect, centred). The transport bar and the bookmark tiles
// are built from these; a button face changes by assigning another image's picture. UI thread
// only.

#include "platform/image/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/painting.h"

#include <filesystem>
#include <utility>

namespace tuvi::ui {

class Image : public Control {
public:
    explicit Image(Component* owner = nullptr)
        : Control(owner)
    {
    }

    const image::Bitmap& picture() const { return m_picture; }
    void set_picture(image::Bitmap picture)
    {
        m_picture = std::move(picture);
        m_drawn.clear();
        invalidate();
    }
    // Takes a copy of the other image's picture.
    void assign_picture(const Image& other)
    {
        m_picture = other.m_picture;
        m_drawn.clear();
        invalidate();
    }
    // Loads a BMP or JPEG file, told apart by their first bytes. Throws tuvi::base::Error naming
    // the file when it cannot be read or is neither; the picture stays as it was then.
    void load_picture(const std::filesystem::path& file);

    bool stretch() const { return m_stretch; }
    void set_stretch(bool stretch)
    {
        m_stretch = stretch;
        invalidate();
    }
    bool proportional() const { return m_proportional; }
    void set_proportional(bool proportional)
    {
        m_proportional = proportional;
        invalidate();
    }
    // Where the picture shows, in the image's coordinates.
    Rect picture_area() const;

    // A transparent image lets the background show through its picture's background colour.
    bool transparent() const { return m_transparent; }
    void set_transparent(bool transparent)
    {
        m_transparent = transparent;
        invalidate();
    }
    void draw(cairo_t* cairo) const override;

private:
    image::Bitmap m_picture;
    DrawnPicture m_drawn;
    bool m_stretch { false };
    bool m_proportional { false };
    bool m_transparent { false };
};

}
