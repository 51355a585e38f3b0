#pragma once

// The dialog service of tuvi open: message boxes and modal forms as real modal windows over the
// page's window, answered with the mouse or with Enter and Escape. A modal form runs its nested
// loop meanwhile, so timers and sockets go on. UI thread only.

#include "host/window_system.h"
#include "platform/ui/dialogs.h"

namespace tuvi::host {

class WindowDialogs final : public ui::DialogService {
public:
    explicit WindowDialogs(WindowSystem& windows)
        : m_windows(windows)
    {
    }

    ui::Answer message_box(const std::string& text, const std::string& caption, ui::MessageIcon icon,
        ui::MessageButtons buttons) override;
    int show_modal(ui::Form& form) override;

private:
    WindowSystem& m_windows;
};

}
