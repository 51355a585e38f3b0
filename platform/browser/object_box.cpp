#include "platform/browser/object_box.h"

#include "platform/browser/cairo_container.h"

namespace tuvi::browser {

ObjectBox::ObjectBox(const std::shared_ptr<litehtml::document>& doc, const CairoContainer& container,
    std::optional<int> key)
    : litehtml::el_image(doc)
    , m_container(container)
    , m_key(key)
{
}

void ObjectBox::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip)
{
    litehtml::position box = m_pos;
    box.x += x;
    box.y += y;
    if (!m_key || box.width <= 0 || box.height <= 0 || (clip && !box.does_intersect(clip)))
        return;
    m_container.draw_object(reinterpret_cast<cairo_t*>(hdc), *m_key,
        { box.x, box.y, box.x + box.width, box.y + box.height });
}

}
