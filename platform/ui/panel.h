#pragma once

// A plain rectangular container: a background colour, an optional caption and two bevels (the
// outer one at the edge, the inner one inside it). The controls build their layouts from panels
// with Align; UI thread only.

#include "platform/ui/control.h"

#include <string>

namespace tuvi::ui {

enum BevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class Panel : public Control {
public:
    explicit Panel(Component* owner = nullptr)
        : Control(owner)
    {
    }

    // Code page 949, drawn centred.
    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption)
    {
        m_caption = std::move(caption);
        invalidate();
    }

    BevelCut bevel_outer() const { return m_bevel_outer; }
    void set_bevel_outer(BevelCut bevel)
    {
        m_bevel_outer = bevel;
        invalidate();
    }
    BevelCut bevel_inner() const { return m_bevel_inner; }
    void set_bevel_inner(BevelCut bevel)
    {
        m_bevel_inner = bevel;
        invalidate();
    }
    void draw(cairo_t* cairo) const override;

private:
    std::string m_caption;
    BevelCut m_bevel_outer { bvRaised };
    BevelCut m_bevel_inner { bvNone };
};

}
