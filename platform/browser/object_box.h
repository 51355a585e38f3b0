#pragma once

// An object element as litehtml lays it out: a replaced inline box of the element's width and
// height (attributes or CSS, as an image's), which draws the control of its object element
// through its container, found by the key the element's mark gives (object_marks.h); without
// a mark it draws nothing. Its param children show nothing. UI thread only.

#include <litehtml/litehtml.h>
#include <litehtml/el_image.h>

#include <optional>

namespace tuvi::browser {

class CairoContainer;

class ObjectBox final : public litehtml::el_image {
public:
    ObjectBox(const std::shared_ptr<litehtml::document>& doc, const CairoContainer& container, std::optional<int> key);

    const std::optional<int>& key() const { return m_key; }

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    const CairoContainer& m_container;
    std::optional<int> m_key;
};

}
