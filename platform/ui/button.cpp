#include "platform/ui/button.h"

#include "platform/ui/form.h"

namespace tuvi::ui {

void Button::click()
{
    if (m_modal_result != mrNone) {
        if (Form* form = form_of(*this))
            form->set_modal_result(m_modal_result);
    }
    Control::click();
}

}
