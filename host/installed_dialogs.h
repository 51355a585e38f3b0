#pragma once

// Installs a dialog service for as long as it lives, then puts back the one before.

#include "platform/ui/dialogs.h"

namespace tuvi::host {

class InstalledDialogs {
public:
    explicit InstalledDialogs(ui::DialogService& service)
        : m_previous(ui::set_dialog_service(&service))
    {
    }
    ~InstalledDialogs() { ui::set_dialog_service(m_previous); }
    InstalledDialogs(const InstalledDialogs&) = delete;
    InstalledDialogs& operator=(const InstalledDialogs&) = delete;

private:
    ui::DialogService* m_previous { nullptr };
};

}
