#pragma once

// How a container finds the form of a control it embeds: the control's object answers
// IOleWindow with its form, which the container then sizes to the control's box, shows, draws
// and sends the mouse to, as a window would be placed in-place on the original platform.
// OleWindow is the ready-made answer for Object<...>: the class names its form in window_form().
// It belongs to the browser, the container, which is the only one that asks; the form stays a
// plain platform/ui model that knows nothing of automation. UI thread only, like the form.

#include "platform/com/unknown.h"

namespace tuvi::ui {
class Form;
}

namespace tuvi::browser {

inline constexpr com::Guid IID_IOleWindow = com::guid("{00000114-0000-0000-C000-000000000046}");

class IOleWindow : public com::IUnknown {
public:
    static constexpr const com::Guid& iid = IID_IOleWindow;

    // S_OK with the control's form (not counted: it lives as long as the control).
    virtual com::HRESULT GetWindow(ui::Form** window) = 0;
};

class OleWindow : public IOleWindow {
public:
    using Interface = IOleWindow;

    com::HRESULT GetWindow(ui::Form** window) override
    {
        if (!window)
            return com::E_POINTER;
        *window = &window_form();
        return com::S_OK;
    }

protected:
    virtual ui::Form& window_form() = 0;
};

}
