#include "platform/ui/alignment.h"

#include "platform/ui/control.h"

#include <algorithm>

namespace tuvi::ui {

namespace {

// The visible children with `align`, in the order they are placed: from the edge they stick to
// inwards, by their current position, ties in z-order.
std::vector<Control*> group_of(const Control& parent, Align align)
{
    std::vector<Control*> group;
    for (Control* child : parent.children()) {
        if (child->visible() && child->align() == align)
            group.push_back(child);
    }
    auto edge = [align](const Control* c) {
        switch (align) {
        case alTop:
            return c->top();
        case alBottom:
            return -(c->top() + c->height());
        case alLeft:
            return c->left();
        case alRight:
            return -(c->left() + c->width());
        default:
            return 0;
        }
    };
    std::stable_sort(group.begin(), group.end(),
        [&](const Control* a, const Control* b) { return edge(a) < edge(b); });
    return group;
}

void place(Control& child, Align align, Rect& rest)
{
    int rest_width = std::max(rest.width(), 0);
    int rest_height = std::max(rest.height(), 0);
    switch (align) {
    case alTop:
        child.set_bounds(rest.left, rest.top, rest_width, child.height());
        rest.top += child.height();
        break;
    case alBottom:
        child.set_bounds(rest.left, rest.bottom - child.height(), rest_width, child.height());
        rest.bottom -= child.height();
        break;
    case alLeft:
        child.set_bounds(rest.left, rest.top, child.width(), rest_height);
        rest.left += child.width();
        break;
    case alRight:
        child.set_bounds(rest.right - child.width(), rest.top, child.width(), rest_height);
        rest.right -= child.width();
        break;
    case alClient:
        child.set_bounds(rest.left, rest.top, rest_width, rest_height);
        break;
    case alNone:
        break;
    }
}

}

void align_children(Control& parent)
{
    Rect rest { 0, 0, parent.width(), parent.height() };
    for (Align align : { alTop, alBottom, alLeft, alRight, alClient }) {
        for (Control* child : group_of(parent, align))
            place(*child, align, rest);
    }
}

}
