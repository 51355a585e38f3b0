#pragma once

// An object element as litehtml lays it out: a replaced inline box of the element's width and
// height (attributes or CSS, as an image's), which draws the control of the n-th object element
// of the page (counted in document order) through its container. Its param children show
// nothing. UI thread only.

#include <litehtml/litehtml.h>
#include <litehtml/el_image.h>

namespace tuvi::browser {

class CairoContainer;

class ObjectBox final : public litehtml::el_image {
public:
    ObjectBox(const std::shared_ptr<litehtml::document>& doc, const CairoContainer& container, int index);

    int index() const { return m_index; }

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    const CairoContainer& m_container;
    int m_index;
};

}
