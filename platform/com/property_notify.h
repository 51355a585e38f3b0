#pragma once

// Property-change notification: before a persisted property changes, its object asks the sinks
// whether it may (OnRequestEdit: S_OK allows, S_FALSE refuses); after, it tells them
// (OnChanged). PropertyNotifier is the object's connection point for those sinks, with the two
// questions as calls. Owner's thread only.

#include "platform/com/connection_point.h"

namespace tuvi::com {

inline constexpr Guid IID_IPropertyNotifySink = guid("{9BFBBC02-EFF1-101A-84ED-00AA00686F6F}");

class IPropertyNotifySink : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IPropertyNotifySink;

    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

extern template class ConnectionPoint<IPropertyNotifySink>;

class PropertyNotifier final : public ConnectionPoint<IPropertyNotifySink> {
public:
    explicit PropertyNotifier(IUnknown& owner);

    // False as soon as one sink refuses (S_FALSE); the sinks after it are not asked. A sink's
    // failure is not a refusal.
    bool request_edit(DISPID id);
    // Tells every sink, in the order they connected.
    void changed(DISPID id);
};

}
