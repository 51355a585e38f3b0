#include "platform/ui/radio_button.h"

namespace tuvi::ui {

void RadioButton::set_checked(bool checked)
{
    m_checked = checked;
    if (!checked || !parent())
        return;
    for (Control* sibling : parent()->children()) {
        auto* radio = dynamic_cast<RadioButton*>(sibling);
        if (radio && radio != this)
            radio->m_checked = false;
    }
}

void RadioButton::click()
{
    set_checked(true);
    Control::click();
}

}
