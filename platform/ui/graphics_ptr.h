#pragma once

// Owners of the Cairo, Pango and GLib objects the drawing code makes: each lets go of its object
// the one way that object is let go of, so no code pairs a create with a destroy by hand and an
// early return or an exception leaks nothing. Move-only, as std::unique_ptr.

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoFontMetrics PangoFontMetrics;

namespace tuvi::ui {

struct GraphicsRelease {
    void operator()(cairo_t* cairo) const;
    void operator()(cairo_surface_t* surface) const;
    void operator()(PangoLayout* layout) const;
    void operator()(PangoContext* context) const;
    void operator()(PangoFontDescription* description) const;
    void operator()(PangoAttrList* attributes) const;
    void operator()(PangoFontMetrics* metrics) const;
};

using CairoPtr = std::unique_ptr<cairo_t, GraphicsRelease>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, GraphicsRelease>;
using LayoutPtr = std::unique_ptr<PangoLayout, GraphicsRelease>;
using PangoContextPtr = std::unique_ptr<PangoContext, GraphicsRelease>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, GraphicsRelease>;
using AttrListPtr = std::unique_ptr<PangoAttrList, GraphicsRelease>;
using FontMetricsPtr = std::unique_ptr<PangoFontMetrics, GraphicsRelease>;

// Memory GLib hands over to its caller (g_free).
struct GlibFree {
    void operator()(void* memory) const;
};
template <typename T>
using GlibPtr = std::unique_ptr<T, GlibFree>;

// A drawing context on a surface of its own (1x1), for measuring text where nothing is drawn.
class MeasureContext {
public:
    MeasureContext();

    cairo_t* get() const { return m_cairo.get(); }

private:
    SurfacePtr m_surface;
    CairoPtr m_cairo;
};

}
