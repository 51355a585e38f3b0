#include "platform/base/error.h"
#include "platform/com/error_info.h"
#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "tests/platform/com/test_control.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace tuvi::com;
using namespace tuvi::test;

namespace {

// "파일을 열 수 없습니다", the test control's failure, in UTF-16.
const std::u16string k_fail_text = u"\uD30C\uC77C\uC744 \uC5F4 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4";

class DispatchTest : public testing::Test {
protected:
    HRESULT invoke(DISPID id, InvokeKind kind, std::vector<Variant> args = {}, Variant* result = nullptr,
        ExceptionInfo* exception = nullptr)
    {
        return m_control->Invoke(id, kind, args, result, exception);
    }
    Variant get(DISPID id)
    {
        Variant result;
        EXPECT_EQ(invoke(id, InvokeKind::property_get, {}, &result), S_OK);
        return result;
    }

    ComPtr<TestControl> m_control = make<TestControl>();
};

// A member that throws without a guard of its own: the table's guard catches it.
class IThrower : public IDispatch {
public:
    static constexpr Guid iid = guid("{6C1C5A0E-2E1F-4B5B-9F3B-1D2C3B4A5968}");
    virtual HRESULT Explode() = 0;
};

class Thrower final : public Object<Dispatch<Thrower, IThrower>> {
public:
    static const MemberTable<Thrower>& members()
    {
        static const MemberTable<Thrower> table = [] {
            MemberTable<Thrower> t("IThrower", IThrower::iid);
            t.method("Explode", 1, &Thrower::Explode);
            return t;
        }();
        return table;
    }
    HRESULT Explode() override { throw std::runtime_error("disk full"); }
};

}

TEST_F(DispatchTest, NamesResolveWithoutRegardToCase)
{
    const std::pair<const char16_t*, DISPID> names[] = {
        { u"Count", dispid::Count }, { u"count", dispid::Count }, { u"COUNT", dispid::Count },
        { u"sEtTeRlOg", dispid::SetterLog }, { u"move", dispid::Move },
    };
    for (auto [name, expected] : names) {
        DISPID id = 0;
        EXPECT_EQ(m_control->GetIDsOfNames(name, id), S_OK);
        EXPECT_EQ(id, expected);
    }
    DISPID id = 0;
    EXPECT_EQ(m_control->GetIDsOfNames(u"Missing", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(DispatchTest, MethodsAndPropertiesConvertArgumentsByDeclaredType)
{
    EXPECT_EQ(invoke(dispid::Move, InvokeKind::method, { Variant(u"7"), Variant(2.5) }), S_OK);
    EXPECT_EQ(get(dispid::Count), Variant(7));
    EXPECT_EQ(get(dispid::Speed), Variant(2.5f));

    EXPECT_EQ(invoke(dispid::Title, InvokeKind::property_put, { Variant(u"\uC81C\uBAA9") }), S_OK);
    EXPECT_EQ(get(dispid::Title), Variant(u"\uC81C\uBAA9"));
    EXPECT_EQ(invoke(dispid::Count, InvokeKind::property_put, { Variant(true) }), S_OK);
    EXPECT_EQ(get(dispid::Count), Variant(-1));

    // Script engines read a property by calling it.
    Variant version;
    EXPECT_EQ(invoke(dispid::Version, InvokeKind::method, {}, &version), S_OK);
    EXPECT_EQ(version, Variant(1));
}

TEST_F(DispatchTest, EveryMisuseHasItsError)
{
    struct Case {
        const char* what;
        DISPID id;
        InvokeKind kind;
        std::vector<Variant> args;
        HRESULT expected;
    };
    const Case cases[] = {
        { "unknown DISPID", 999, InvokeKind::method, {}, DISP_E_MEMBERNOTFOUND },
        { "put on a read-only property", dispid::Version, InvokeKind::property_put, { Variant(2) }, DISP_E_MEMBERNOTFOUND },
        { "put by reference where there is none", dispid::Count, InvokeKind::property_put_ref, { Variant(2) }, DISP_E_MEMBERNOTFOUND },
        { "reading a method", dispid::Move, InvokeKind::property_get, {}, DISP_E_MEMBERNOTFOUND },
        { "too few arguments", dispid::Move, InvokeKind::method, { Variant(1) }, DISP_E_BADPARAMCOUNT },
        { "too many arguments", dispid::Fail, InvokeKind::method, { Variant(1) }, DISP_E_BADPARAMCOUNT },
        { "a put takes one value", dispid::Count, InvokeKind::property_put, {}, DISP_E_BADPARAMCOUNT },
        { "a get takes none", dispid::Count, InvokeKind::property_get, { Variant(1) }, DISP_E_BADPARAMCOUNT },
        { "text that is no number", dispid::Move, InvokeKind::method, { Variant(u"abc"), Variant(1.0f) }, DISP_E_TYPEMISMATCH },
        { "second argument", dispid::Move, InvokeKind::method, { Variant(1), Variant(u"fast") }, DISP_E_TYPEMISMATCH },
        { "an object for a number", dispid::Count, InvokeKind::property_put, { Variant(ComPtr<IDispatch>()) }, DISP_E_TYPEMISMATCH },
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(c.id, c.kind, c.args), c.expected) << c.what;
    EXPECT_EQ(get(dispid::Count), Variant(0)) << "no failed call changed anything";
}

TEST_F(DispatchTest, AThrowingMemberGivesDispExceptionWithItsMessage)
{
    clear_error_info();
    ExceptionInfo exception;
    EXPECT_EQ(invoke(dispid::Fail, InvokeKind::method, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.description, k_fail_text);
    EXPECT_EQ(exception.source, u"TuviTest.TestControl");

    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, k_fail_text);
    EXPECT_EQ(info->source, u"TuviTest.TestControl");
    EXPECT_EQ(info->iid, IID_ITestControl);
    EXPECT_FALSE(get_error_info()) << "taking the error info clears it";

    // Called through the interface directly, the member's own guard answers the same way.
    EXPECT_EQ(m_control->Fail(), DISP_E_EXCEPTION);
    EXPECT_EQ(get_error_info()->description, k_fail_text);

    ComPtr<ISupportErrorInfo> support = m_control.query<ISupportErrorInfo>();
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestControl), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPropertyBag), S_FALSE);
}

TEST_F(DispatchTest, TheTableGuardsMembersThatDoNotGuardThemselves)
{
    ComPtr<Thrower> thrower = make<Thrower>();
    EXPECT_EQ(thrower->Invoke(1, InvokeKind::method, {}, nullptr, nullptr), DISP_E_EXCEPTION);
    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"disk full");
    EXPECT_EQ(info->source, u"IThrower");
    EXPECT_EQ(info->iid, IThrower::iid);
}

TEST_F(DispatchTest, TypeInformationListsMembersAndEvents)
{
    const InterfaceInfo* info = nullptr;
    ASSERT_EQ(m_control->GetTypeInfo(info), S_OK);
    EXPECT_EQ(info->name, u"ITestControl");
    EXPECT_EQ(info->iid, IID_ITestControl);

    const MemberInfo* move = info->find(dispid::Move, InvokeKind::method);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->name, u"Move");
    ASSERT_EQ(move->params.size(), 2u);
    EXPECT_EQ(move->params[0].name, u"Distance");
    EXPECT_EQ(move->params[0].type, VarType::i4);
    EXPECT_EQ(move->params[1].type, VarType::r4);
    EXPECT_EQ(move->result, VarType::empty);

    const MemberInfo* get_title = info->find(dispid::Title, InvokeKind::property_get);
    const MemberInfo* put_title = info->find(dispid::Title, InvokeKind::property_put);
    ASSERT_TRUE(get_title && put_title);
    EXPECT_EQ(get_title->result, VarType::bstr);
    EXPECT_EQ(put_title->params[0].type, VarType::bstr);
    EXPECT_FALSE(info->find(dispid::Version, InvokeKind::property_put));

    ComPtr<IProvideClassInfo> provider = m_control.query<IProvideClassInfo>();
    ASSERT_TRUE(provider);
    const ClassInfo* class_info = nullptr;
    ASSERT_EQ(provider->GetClassInfo(class_info), S_OK);
    EXPECT_EQ(class_info->clsid, CLSID_TestControl);
    EXPECT_EQ(class_info->dispatch, info);
    ASSERT_TRUE(class_info->events);
    const MemberInfo* asked = class_info->events->find(u"asked");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->id, dispid::Asked);
    ASSERT_EQ(asked->params.size(), 2u);
    EXPECT_EQ(asked->params[1].name, u"Answer");
    EXPECT_EQ(asked->params[1].type, VarType::bstr);
    EXPECT_TRUE(asked->params[1].by_ref);
}

TEST_F(DispatchTest, QueryInterfaceKeepsOneIdentityAndCountsReferences)
{
    ComPtr<IDispatch> dispatch = m_control.query<IDispatch>();
    ComPtr<ITestControl> dual = m_control.query<ITestControl>();
    ASSERT_TRUE(dispatch && dual);
    EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(dual.get())) << "IDispatch is the dual interface";
    EXPECT_EQ(dispatch.query<IUnknown>(), m_control.query<IPersistPropertyBag>().query<IUnknown>());
    EXPECT_EQ(dispatch.query<IUnknown>().get(), m_control->unknown());

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_control->QueryInterface(guid("{00000001-0000-0000-C000-000000000046}"), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // The object lives as long as any reference, and leaves its module when the last one goes.
    Module module;
    m_control->count_in(module);
    EXPECT_EQ(module.count(), 1);
    m_control.reset();
    dispatch.reset();
    EXPECT_EQ(module.count(), 1) << "the dual interface still holds it";
    dual.reset();
    EXPECT_EQ(module.count(), 0);
}

TEST_F(DispatchTest, ObjectSafetyCoversDispatchDualAndPropertyBag)
{
    ComPtr<IObjectSafety> safety = m_control.query<IObjectSafety>();
    ASSERT_TRUE(safety);
    const uint32_t both = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    for (const Guid& iid : { IID_IDispatch, IID_ITestControl, IID_IPersistPropertyBag }) {
        uint32_t supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, supported, enabled), S_OK);
        EXPECT_EQ(supported, both);
        EXPECT_EQ(enabled, 0u);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(iid, both, both), S_OK);
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, supported, enabled), S_OK);
        EXPECT_EQ(enabled, both);
    }
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA, 0), S_OK);
    uint32_t supported = 0, enabled = 0;
    safety->GetInterfaceSafetyOptions(IID_IDispatch, supported, enabled);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_CALLER);

    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL) << "an option it does not support";
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IConnectionPointContainer, supported, enabled), E_NOINTERFACE);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IPropertyBag, 1, 1), E_NOINTERFACE);
}
