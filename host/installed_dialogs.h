#pragma once

// Installs a process-wide service (the dialog service, the full-screen service) for as long as it
// lives, then puts back the one before.

#include "platform/ui/dialogs.h"
#include "platform/ui/full_screen.h"

namespace tuvi::host {

template <class Service, Service* (*install)(Service*)>
class Installed {
public:
    explicit Installed(Service& service)
        : m_previous(install(&service))
    {
    }
    ~Installed() { install(m_previous); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    Service* m_previous { nullptr };
};

using InstalledDialogs = Installed<ui::DialogService, ui::set_dialog_service>;
using InstalledFullScreen = Installed<ui::FullScreenService, ui::set_full_screen_service>;

}
