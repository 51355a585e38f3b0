#include "tests/platform/com/test_control.h"
#include "tests/platform/com/test_sinks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::com;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class ConnectionPointTest : public testing::Test {
protected:
    ComPtr<IConnectionPoint> point(const Guid& iid)
    {
        ComPtr<IConnectionPointContainer> container = m_control.query<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> found;
        EXPECT_EQ(container->FindConnectionPoint(iid, found), S_OK);
        return found;
    }
    uint32_t advise(const Guid& iid, IUnknown* sink)
    {
        uint32_t cookie = 0;
        EXPECT_EQ(point(iid)->Advise(sink, cookie), S_OK);
        return cookie;
    }
    std::u16string last_answer()
    {
        std::u16string answer;
        m_control->get_LastAnswer(&answer);
        return answer;
    }

    ComPtr<TestControl> m_control = make<TestControl>();
};

}

TEST_F(ConnectionPointTest, TheContainerFindsAndListsItsPoints)
{
    ComPtr<IConnectionPointContainer> container = m_control.query<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    std::vector<ComPtr<IConnectionPoint>> points;
    ASSERT_EQ(container->EnumConnectionPoints(points), S_OK);
    ASSERT_EQ(points.size(), 2u);
    Guid first, second;
    points[0]->GetConnectionInterface(first);
    points[1]->GetConnectionInterface(second);
    EXPECT_EQ(first, DIID_ITestControlEvents);
    EXPECT_EQ(second, IID_IPropertyNotifySink);

    ComPtr<IConnectionPoint> missing;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, missing), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(missing);

    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(points[0]->GetConnectionPointContainer(back), S_OK);
    EXPECT_EQ(back.query<IUnknown>().get(), m_control->unknown());
}

TEST_F(ConnectionPointTest, TheEventPointTakesTwoSinksAndOneMoreAfterAnUnadvise)
{
    ComPtr<IConnectionPoint> events = point(DIID_ITestControlEvents);
    ComPtr<EventSink> sinks[] = { make<EventSink>(), make<EventSink>(), make<EventSink>() };
    uint32_t first = 0, second = 0, third = 0;
    EXPECT_EQ(events->Advise(sinks[0]->unknown(), first), S_OK);
    EXPECT_EQ(events->Advise(sinks[1]->unknown(), second), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(events->Advise(sinks[2]->unknown(), third), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(third, 0u);

    EXPECT_EQ(events->Unadvise(first), S_OK);
    EXPECT_EQ(events->Unadvise(first), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(events->Advise(sinks[2]->unknown(), third), S_OK);
    EXPECT_NE(third, first) << "cookies are not reused";
}

TEST_F(ConnectionPointTest, AdviseRefusesWhatIsNoSink)
{
    ComPtr<IConnectionPoint> events = point(DIID_ITestControlEvents);
    uint32_t cookie = 7;
    EXPECT_EQ(events->Advise(nullptr, cookie), E_POINTER);
    ComPtr<NotifySink> not_dispatch = make<NotifySink>();
    EXPECT_EQ(events->Advise(not_dispatch->unknown(), cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    ComPtr<EventSink> not_notify = make<EventSink>();
    EXPECT_EQ(point(IID_IPropertyNotifySink)->Advise(not_notify->unknown(), cookie), CONNECT_E_CANNOTCONNECT);
}

TEST_F(ConnectionPointTest, ASinkChangesTheRaisersByReferenceArguments)
{
    ComPtr<EventSink> first = make<EventSink>();
    ComPtr<EventSink> second = make<EventSink>();
    first->m_reply = u"\uB124"; // "네", yes
    advise(DIID_ITestControlEvents, first->unknown());
    advise(DIID_ITestControlEvents, second->unknown());

    EXPECT_EQ(m_control->Ask(u"Continue?", u"no answer"), S_OK);
    EXPECT_EQ(last_answer(), u"\uB124");
    EXPECT_THAT(first->m_questions, ElementsAre(u"Continue?"));
    EXPECT_THAT(second->m_questions, ElementsAre(u"Continue?"));

    second->m_reply = u"later";
    m_control->Ask(u"Again?", u"");
    EXPECT_EQ(last_answer(), u"later") << "sinks are called in the order they connected";
}

TEST_F(ConnectionPointTest, RaisingSurvivesSinksUnadvisingDuringTheEvent)
{
    ComPtr<IConnectionPoint> events = point(DIID_ITestControlEvents);
    bool first_called = false;
    bool second_called = false;
    ComPtr<EventSink> first = make<EventSink>();
    ComPtr<EventSink> second = make<EventSink>();
    uint32_t first_cookie = advise(DIID_ITestControlEvents, first->unknown());
    uint32_t second_cookie = advise(DIID_ITestControlEvents, second->unknown());
    // From here the point holds the only references: the first sink's call drops both sinks,
    // itself included, while it runs.
    first->on_asked = [&] {
        first_called = true;
        events->Unadvise(first_cookie);
        events->Unadvise(second_cookie);
    };
    second->on_asked = [&] { second_called = true; };
    first.reset();
    second.reset();

    EXPECT_EQ(m_control->Ask(u"Anyone?", u""), S_OK);
    EXPECT_TRUE(first_called);
    EXPECT_FALSE(second_called) << "a sink unadvised during the event is not called";

    first_called = false;
    m_control->Ask(u"Still there?", u"");
    EXPECT_FALSE(first_called);
}

TEST_F(ConnectionPointTest, WritesAskThePropertySinksAndRefusalChangesNothing)
{
    struct Case {
        const char* what;
        HRESULT first_answer;
        HRESULT second_answer;
        HRESULT expected;
    };
    const Case cases[] = {
        { "both allow", S_OK, S_OK, S_OK },
        { "the second refuses", S_OK, S_FALSE, S_FALSE },
        { "the first refuses", S_FALSE, S_OK, S_FALSE },
        { "a failing sink is no refusal", E_FAIL, S_OK, S_OK },
    };
    for (const Case& c : cases) {
        ComPtr<TestControl> control = make<TestControl>();
        ComPtr<NotifySink> first = make<NotifySink>();
        ComPtr<NotifySink> second = make<NotifySink>();
        first->m_answer = c.first_answer;
        second->m_answer = c.second_answer;
        ComPtr<IConnectionPointContainer> container = control.query<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> notify;
        container->FindConnectionPoint(IID_IPropertyNotifySink, notify);
        uint32_t cookie = 0;
        notify->Advise(first->unknown(), cookie);
        notify->Advise(second->unknown(), cookie);

        std::vector<Variant> args { Variant(u"42") };
        EXPECT_EQ(control->Invoke(dispid::Count, InvokeKind::property_put, args, nullptr, nullptr), c.expected)
            << c.what;
        int32_t count = -1;
        control->get_Count(&count);
        bool written = c.expected == S_OK;
        EXPECT_EQ(count, written ? 42 : 0) << c.what;
        EXPECT_THAT(first->m_requests, ElementsAre(dispid::Count)) << c.what;
        EXPECT_EQ(second->m_requests.size(), c.first_answer == S_FALSE ? 0u : 1u) << c.what << ": asked after a refusal";
        std::vector<DISPID> changes = written ? std::vector<DISPID> { dispid::Count } : std::vector<DISPID> {};
        EXPECT_EQ(first->m_changes, changes) << c.what;
        EXPECT_EQ(second->m_changes, changes) << c.what;
    }
}

TEST_F(ConnectionPointTest, MethodsAreNoPropertyWritesAndAskNobody)
{
    ComPtr<NotifySink> sink = make<NotifySink>();
    sink->m_answer = S_FALSE;
    advise(IID_IPropertyNotifySink, sink->unknown());
    EXPECT_EQ(m_control->Move(5, 1.2f), S_OK);
    int32_t count = 0;
    m_control->get_Count(&count);
    EXPECT_EQ(count, 5);
    EXPECT_THAT(sink->m_requests, IsEmpty());
}
