// The control as a page and its container use it: through IDispatch by name, through the dual
// interface, with event and property-change sinks, and loaded from a property bag.

#include "TuviEventSender/automation_object.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "tests/TuviEventSender/sender_test_loop.h"
#include "tests/common/surface_control.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

using namespace tuvi;
using namespace tuvi::com;
using namespace tuvi::test;
using sender::TTuviPlayerEventSenderImpl;
using testing::HasSubstr;
namespace dispid = sender::dispid;

namespace {

class SenderControlTest : public SenderTest {
protected:
    // Resolves the name, then puts a single argument. The raw HRESULT is returned so that tests
    // can check S_FALSE or DISP_E_EXCEPTION, and any exception info lands in m_exception.
    HRESULT put(std::u16string_view name, Variant value)
    {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(m_control->GetIDsOfNames(name, id), S_OK);
        std::array args { std::move(value) };
        return m_control->Invoke(id, InvokeKind::property_put, args, nullptr, &m_exception);
    }

    // A failed read only fails an expectation and returns an empty Variant. No exception info is
    // requested.
    Variant get(std::u16string_view name)
    {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(m_control->GetIDsOfNames(name, id), S_OK);
        Variant result;
        EXPECT_EQ(m_control->Invoke(id, InvokeKind::property_get, {}, &result, nullptr), S_OK);
        return result;
    }

    // Calls by dispid rather than by name, passing the code first and the value second.
    HRESULT send_event(std::u16string code, std::u16string value)
    {
        std::array args { Variant(std::move(code)), Variant(std::move(value)) };
        return m_control->Invoke(dispid::SendEvent, InvokeKind::method, args, nullptr, &m_exception);
    }

    // Connects a fresh sink to the control's connection point for `iid`. The cookie is not kept,
    // so the sink stays advised for the rest of the test.
    template <class Sink>
    ComPtr<Sink> connect_sink(const Guid& iid)
    {
        auto container = ComPtr<IUnknown>(m_control->unknown()).query<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(iid, point), S_OK);
        auto sink = make<Sink>();
        uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink->unknown(), cookie), S_OK);
        return sink;
    }

    // Events are dropped until the connection is up, so the first probe that arrives says it is.
    // Probes sent after it may still be on their way; events_after_probes() skips them.
    bool wait_until_connected(PlayerServer& player)
    {
        // Each evaluation of the predicate sends one more probe, so probes keep going until the
        // player has seen one.
        return run_until([&] {
            send_event(u"000", u"probe");
            return !player.received.empty();
        });
    }

    // Drops every leading probe. k_probe is a code, a value and a CR, which is the same line
    // format checked at 560.
    static std::string events_after_probes(const std::string& received)
    {
        std::string_view rest = received;
        while (rest.starts_with(k_probe))
            rest.remove_prefix(k_probe.size());
        return std::string(rest);
    }
    static constexpr std::string_view k_probe = "000probe\r";

    static int count(const std::vector<DISPID>& events, DISPID id) { return int(std::ranges::count(events, id)); }

    ComPtr<TTuviPlayerEventSenderImpl> m_control = make<TTuviPlayerEventSenderImpl>();
    ExceptionInfo m_exception;
};

}

// Port 150, interval 1000 and timer disabled. With the timer off, five seconds of clock produce no
// events.
TEST_F(SenderControlTest, AFreshControlReadsItsDefaultsAndDoesNothing)
{
    EXPECT_EQ(get(u"PlayerPort"), Variant(int32_t(150)));
    EXPECT_EQ(get(u"TimerInterval"), Variant(int32_t(1000)));
    EXPECT_EQ(get(u"EnabledTimer"), Variant(int32_t(0)));
    EXPECT_EQ(get(u"Caption"), Variant(u"TuviPlayerEventSender"));
    EXPECT_EQ(get(u"Visible"), Variant(false));

    auto events = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    m_clock.advance(5000);
    EXPECT_THAT(events->m_events, testing::IsEmpty());
}

// Name lookup ignores case: "timerinterval" and "PLAYERPORT" resolve. Dispid 16 is checked to be
// unused.
TEST_F(SenderControlTest, MembersAndEventsKeepTheirNamesAndDispids)
{
    struct Case {
        std::u16string name;
        DISPID id;
    };
    const Case members[] = {
        { u"Visible", 1 }, { u"Cursor", 14 }, { u"EnabledTimer", 15 }, { u"timerinterval", 17 },
        { u"SendEvent", 18 }, { u"PLAYERPORT", 19 },
    };
    for (const Case& c : members) {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(m_control->GetIDsOfNames(c.name, id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    const InterfaceInfo& info = TTuviPlayerEventSenderImpl::members().info();
    EXPECT_FALSE(info.find(16, InvokeKind::property_get) || info.find(16, InvokeKind::method)) << "16 is not used";

    auto provider = ComPtr<IUnknown>(m_control->unknown()).query<IProvideClassInfo>();
    const ClassInfo* type = nullptr;
    ASSERT_EQ(provider->GetClassInfo(type), S_OK);
    EXPECT_EQ(type->clsid, sender::CLSID_TuviPlayerEventSender);
    EXPECT_EQ(type->dispatch->iid, sender::IID_ITuviPlayerEventSender);
    EXPECT_EQ(type->events->iid, sender::DIID_ITuviPlayerEventSenderEvents);
    const MemberInfo& last = type->events->members.back();
    EXPECT_EQ(last.name, u"OnTimer");
    EXPECT_EQ(last.id, dispid::OnTimer);
    EXPECT_EQ(type->events->members.front().name, u"OnActivate") << "the standard form events come first";
}

// An interval of 250 over 1000 gives 4 ticks, and 500 more gives 6. The timer is enabled before
// the interval is set. Both sinks must see identical sequences, and after disabling, 2000 more
// produce nothing.
TEST_F(SenderControlTest, OnTimerReachesEverySinkAtTheIntervalUntilTheTimerIsDisabled)
{
    auto first = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    auto second = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    EXPECT_EQ(put(u"EnabledTimer", int32_t(1)), S_OK);
    EXPECT_EQ(put(u"TimerInterval", int32_t(250)), S_OK);
    m_clock.advance(1000);
    EXPECT_EQ(count(first->m_events, dispid::OnTimer), 4);
    EXPECT_EQ(second->m_events, first->m_events);
    m_clock.advance(500);
    EXPECT_EQ(count(first->m_events, dispid::OnTimer), 6);

    EXPECT_EQ(put(u"EnabledTimer", int32_t(0)), S_OK);
    m_clock.advance(2000);
    EXPECT_EQ(count(first->m_events, dispid::OnTimer), 6);
}

// An interval of 100 over 300 gives 3 ticks per value, so the totals run 3, 6, 9. 7 and −1 tick
// like 1 and read back unchanged.
TEST_F(SenderControlTest, AnyNonZeroEnabledTimerTicksAndReadsBackAsWritten)
{
    auto events = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    EXPECT_EQ(put(u"TimerInterval", int32_t(100)), S_OK);
    int ticks = 0;
    // -1 is a script's true.
    for (int32_t enabled : { 7, -1, 1 }) {
        EXPECT_EQ(put(u"EnabledTimer", enabled), S_OK);
        EXPECT_EQ(get(u"EnabledTimer"), Variant(enabled)) << "not normalised to 1";
        m_clock.advance(300);
        ticks += 3;
        EXPECT_EQ(count(events->m_events, dispid::OnTimer), ticks) << enabled;
    }
}

// The text "100" is accepted as an interval. With EnabledTimer still 7, an interval of 0 or −250
// stops the ticks. A later 500 over 1000 adds 2, making 5.
TEST_F(SenderControlTest, TimerValuesReadBackAsWrittenAndZeroOrBelowStopsTheTicks)
{
    auto events = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    EXPECT_EQ(put(u"EnabledTimer", int32_t(7)), S_OK);
    EXPECT_EQ(put(u"TimerInterval", u"100"), S_OK) << "a page may write text";
    m_clock.advance(300);
    EXPECT_EQ(count(events->m_events, dispid::OnTimer), 3);

    for (int32_t interval : { 0, -250 }) {
        EXPECT_EQ(put(u"TimerInterval", interval), S_OK);
        EXPECT_EQ(get(u"TimerInterval"), Variant(interval));
        m_clock.advance(2000);
        EXPECT_EQ(count(events->m_events, dispid::OnTimer), 3) << interval;
    }
    EXPECT_EQ(put(u"TimerInterval", int32_t(500)), S_OK);
    m_clock.advance(1000);
    EXPECT_EQ(count(events->m_events, dispid::OnTimer), 5);
}

TEST_F(SenderControlTest, SendEventWritesKoreanTextInCodePage949)
{
    PlayerServer player(m_loop);
    EXPECT_EQ(put(u"PlayerPort", int32_t(player.port())), S_OK);
    EXPECT_EQ(get(u"PlayerPort"), Variant(int32_t(player.port())));
    // Waits for the connection first, since events sent before it are dropped.
    ASSERT_TRUE(wait_until_connected(player));

    EXPECT_EQ(send_event(u"125", u"\uC7AC\uC0DD\uC911"), S_OK); // "재생중"
    // The wait lasts until all ten bytes of the expected line, after the probes, have arrived.
    ASSERT_TRUE(run_until([&] { return events_after_probes(player.received).size() >= 10; }));
    EXPECT_EQ(events_after_probes(player.received), "125\xC0\xE7\xBB\xFD\xC1\xDF\r");
}

TEST_F(SenderControlTest, SendEventBeforePlayerPortWritesNothingAndSucceeds)
{
    PlayerServer player(m_loop);
    EXPECT_EQ(send_event(u"122", u"5000"), S_OK);
    // The direct interface call must also succeed silently.
    EXPECT_EQ(m_control->SendEvent(u"403", u"bookmark"), S_OK);
    // The predicate never holds, so the loop runs its whole bounded time. This gives any stray
    // connect a chance to show up.
    m_loop.run_until([] { return false; }, 100);
    EXPECT_EQ(player.connects, 0);
    EXPECT_EQ(player.received, "");
}

// Answering S_FALSE to the edit request refuses each persisted write. put then returns S_FALSE,
// the values keep their defaults and no change is reported. Once the sink answers S_OK, the writes
// take effect, changes arrive in the same dispid order and the port connects.
TEST_F(SenderControlTest, PersistedWritesAskTheSinksFirstAndTellThemAfter)
{
    PlayerServer player(m_loop);
    auto sink = connect_sink<NotifySink>(IID_IPropertyNotifySink);
    sink->m_answer = S_FALSE;
    EXPECT_EQ(put(u"EnabledTimer", int32_t(1)), S_FALSE);
    EXPECT_EQ(put(u"TimerInterval", int32_t(250)), S_FALSE);
    EXPECT_EQ(put(u"PlayerPort", int32_t(player.port())), S_FALSE);
    EXPECT_EQ(sink->m_requests, (std::vector<DISPID> { 15, 17, 19 }));
    EXPECT_THAT(sink->m_changes, testing::IsEmpty());
    EXPECT_EQ(get(u"EnabledTimer"), Variant(int32_t(0)));
    EXPECT_EQ(get(u"TimerInterval"), Variant(int32_t(1000)));
    EXPECT_EQ(get(u"PlayerPort"), Variant(int32_t(150)));
    m_loop.run_until([] { return false; }, 100);
    EXPECT_EQ(player.connects, 0) << "a refused PlayerPort does not connect";

    sink->m_answer = S_OK;
    EXPECT_EQ(put(u"EnabledTimer", int32_t(1)), S_OK);
    EXPECT_EQ(put(u"TimerInterval", int32_t(250)), S_OK);
    EXPECT_EQ(put(u"PlayerPort", int32_t(player.port())), S_OK);
    EXPECT_EQ(sink->m_changes, (std::vector<DISPID> { 15, 17, 19 }));
    EXPECT_TRUE(run_until([&] { return player.connects == 1; }));
}

// A bad PlayerPort through Invoke reports its description and source via the exception info. A
// direct put_PlayerPort reports through the thread's error info instead. That info is cleared
// first, so a stale record cannot satisfy the checks. Either way the port stays 150 and no change
// is notified.
TEST_F(SenderControlTest, AFailingMemberReturnsAnAutomationErrorFromTheControl)
{
    auto sink = connect_sink<NotifySink>(IID_IPropertyNotifySink);
    EXPECT_EQ(put(u"PlayerPort", int32_t(0)), DISP_E_EXCEPTION);
    EXPECT_THAT(base::utf16_to_utf8(m_exception.description), HasSubstr("PlayerPort must be a TCP port"));
    EXPECT_EQ(m_exception.source, sender::CLSID_TuviPlayerEventSender.to_u16string());

    clear_error_info();
    EXPECT_EQ(m_control->put_PlayerPort(70000), DISP_E_EXCEPTION);
    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_THAT(base::utf16_to_utf8(info->description), HasSubstr("not 70000"));
    EXPECT_EQ(info->source, sender::CLSID_TuviPlayerEventSender.to_u16string());
    EXPECT_EQ(info->iid, sender::IID_ITuviPlayerEventSender);
    auto support = ComPtr<IUnknown>(m_control->unknown()).query<ISupportErrorInfo>();
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(sender::IID_ITuviPlayerEventSender), S_OK);

    EXPECT_THAT(sink->m_changes, testing::IsEmpty()) << "no change happened";
    EXPECT_EQ(get(u"PlayerPort"), Variant(int32_t(150)));
}

// The bag's order is PlayerPort, interval, then EnabledTimer. The notifications arrive as 15, 17,
// 19, which shows the load follows the control's own order, not the bag's. The names match
// regardless of case and the text values are converted. On Save, the three entries come back as
// integers with EnabledTimer first.
TEST_F(SenderControlTest, APropertyBagConnectsAndStartsTheTimerInMapOrderWithoutScript)
{
    PlayerServer player(m_loop);
    auto notify = connect_sink<NotifySink>(IID_IPropertyNotifySink);
    auto events = connect_sink<RecordingEventSink>(sender::DIID_ITuviPlayerEventSenderEvents);
    // As a page's PARAM elements give them: text, in the page's own order.
    auto bag = make<PropertyBag>();
    bag->Write(u"PlayerPort", Variant(base::utf8_to_utf16(std::to_string(player.port()))));
    bag->Write(u"timerinterval", Variant(u"250"));
    bag->Write(u"EnabledTimer", Variant(u"1"));

    auto persist = ComPtr<IUnknown>(m_control->unknown()).query<IPersistPropertyBag>();
    ASSERT_EQ(persist->Load(bag.get()), S_OK);
    EXPECT_EQ(notify->m_changes, (std::vector<DISPID> { 15, 17, 19 }));
    EXPECT_TRUE(run_until([&] { return player.connects == 1; }));
    m_clock.advance(1000);
    EXPECT_EQ(count(events->m_events, dispid::OnTimer), 4);

    auto saved = make<PropertyBag>();
    ASSERT_EQ(persist->Save(saved.get(), true, true), S_OK);
    ASSERT_EQ(saved->entries().size(), 3u);
    EXPECT_EQ(saved->entries()[0].name, u"EnabledTimer");
    EXPECT_EQ(saved->entries()[1].value, Variant(int32_t(250)));
    EXPECT_EQ(saved->entries()[2].value, Variant(int32_t(player.port())));
}

// Only TimerInterval is present, so the other two keep 0 and 150.
TEST_F(SenderControlTest, AMissingPropertyKeepsItsDefault)
{
    auto bag = make<PropertyBag>();
    bag->Write(u"TimerInterval", Variant(u"500"));
    auto persist = ComPtr<IUnknown>(m_control->unknown()).query<IPersistPropertyBag>();
    ASSERT_EQ(persist->Load(bag.get()), S_OK);
    EXPECT_EQ(get(u"TimerInterval"), Variant(int32_t(500)));
    EXPECT_EQ(get(u"EnabledTimer"), Variant(int32_t(0)));
    EXPECT_EQ(get(u"PlayerPort"), Variant(int32_t(150)));
}

// For each listed interface, both options are reported as supported and setting both succeeds.
TEST_F(SenderControlTest, DeclaresItselfSafeForScriptingAndInitialisation)
{
    auto safety = ComPtr<IUnknown>(m_control->unknown()).query<IObjectSafety>();
    ASSERT_TRUE(safety);
    const uint32_t both = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    for (const Guid& iid : { IID_IDispatch, sender::IID_ITuviPlayerEventSender, IID_IPersistPropertyBag }) {
        uint32_t supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, supported, enabled), S_OK) << iid.to_string();
        EXPECT_EQ(supported, both);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(iid, both, both), S_OK);
    }
}
