#pragma once

// The test control's automation object: a dual interface dispatched from one member table, an
// event interface with two by-reference texts on a point that takes at most two sinks,
// property-change sinks asked before each persisted write, property-bag persistence in map order
// (Title, Speed, Count: not the alphabetical order), object safety and error info. Built into
// tuvi_test_control.so and, for in-process tests, into the test executable. One thread.

#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/event_source.h"
#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/com/object_safety.h"
#include "platform/com/property_bag.h"
#include "platform/com/property_notify.h"
#include "platform/com/registration.h"
#include "tests/platform/com/test_control_interface.h"

#include <functional>

namespace tuvi::test {

class TestControl final
    : public com::Object<com::Dispatch<TestControl, ITestControl>, com::ConnectionPointContainer,
          com::PersistPropertyBag, com::ObjectSafety<ITestControl>, com::SupportErrorInfo<ITestControl>,
          com::ProvideClassInfo> {
public:
    static const com::MemberTable<TestControl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    HRESULT get_Count(int32_t* value) override;
    HRESULT put_Count(int32_t value) override;
    HRESULT get_Title(std::u16string* value) override;
    HRESULT put_Title(const std::u16string& value) override;
    HRESULT get_Speed(float* value) override;
    HRESULT put_Speed(float value) override;
    HRESULT get_Version(int32_t* value) override;
    HRESULT Move(int32_t distance, float speed) override;
    HRESULT Fail() override;
    HRESULT Ask(const std::u16string& question, const std::u16string& answer) override;
    HRESULT get_LastAnswer(std::u16string* value) override;
    HRESULT get_SetterLog(std::u16string* value) override;

protected:
    std::vector<com::IConnectionPoint*> connection_points() override;
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;

private:
    // The write protocol of persisted properties: ask the sinks, store, tell them.
    HRESULT write_persisted(std::u16string_view name, DISPID id, const std::function<void()>& store);

    com::EventSource m_events { *unknown(), event_interface(), 2 };
    com::PropertyNotifier m_notify { *unknown() };
    int32_t m_count { 0 };
    std::u16string m_title;
    float m_speed { 1.0f };
    std::u16string m_last_answer;
    std::u16string m_setter_log;
};

}
