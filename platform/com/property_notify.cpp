#include "platform/com/property_notify.h"

namespace tuvi::com {

PropertyNotifier::PropertyNotifier(IUnknown& owner)
    : ConnectionPoint(owner, IID_IPropertyNotifySink)
{
}

bool PropertyNotifier::request_edit(DISPID id)
{
    ComPtr<IUnknown> owner = keep_owner_alive();
    for (const Connection& connection : connections()) {
        if (is_connected(connection.cookie) && connection.sink->OnRequestEdit(id) == S_FALSE)
            return false;
    }
    return true;
}

void PropertyNotifier::changed(DISPID id)
{
    ComPtr<IUnknown> owner = keep_owner_alive();
    for (const Connection& connection : connections()) {
        if (is_connected(connection.cookie))
            connection.sink->OnChanged(id);
    }
}

}
