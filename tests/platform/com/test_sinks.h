#pragma once

// Sinks a test connects to the test control, the way a container's would be.

#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/com/property_notify.h"
#include "tests/platform/com/test_control_interface.h"
#include "tests/support/notify_sink.h"

#include <functional>
#include <string>
#include <vector>

namespace tuvi::test {

// An event sink of ITestControlEvents, dispatching like a script bridge would (it answers only as
// IDispatch). Asked() records the question and replaces the answer with m_reply when one is set.
class EventSink final : public com::Object<com::Dispatch<EventSink, com::IDispatch>> {
public:
    static const com::MemberTable<EventSink>& members()
    {
        static const com::MemberTable<EventSink> table = [] {
            com::MemberTable<EventSink> t("ITestControlEvents", DIID_ITestControlEvents);
            t.method("Asked", dispid::Asked, &EventSink::Asked, { "Question", "Answer" });
            return t;
        }();
        return table;
    }

    HRESULT Asked(std::u16string* question, std::u16string* answer)
    {
        m_questions.push_back(*question);
        if (!m_reply.empty())
            *answer = m_reply;
        if (on_asked)
            on_asked();
        return com::S_OK;
    }

    std::function<void()> on_asked;
    std::u16string m_reply;
    std::vector<std::u16string> m_questions;
};

}
