#pragma once

// A property-change sink, as a container connects one: it answers every request with m_answer
// and records what it hears.

#include "platform/com/object.h"
#include "platform/com/property_notify.h"

#include <vector>

namespace tuvi::test {

class NotifySink final : public com::Object<com::IPropertyNotifySink> {
public:
    com::HRESULT OnRequestEdit(com::DISPID id) override
    {
        m_requests.push_back(id);
        return m_answer;
    }
    com::HRESULT OnChanged(com::DISPID id) override
    {
        m_changes.push_back(id);
        return com::S_OK;
    }

    com::HRESULT m_answer { com::S_OK };
    std::vector<com::DISPID> m_requests;
    std::vector<com::DISPID> m_changes;
};

}
