// The player control's automation object as a page's script and a container reach it: through
// IDispatch, the event and property-change connection points, a property bag, object safety and
// class information.

#include "TuviPlayer/automation_object.h"

#include "tests/TuviPlayer/player_bench.h"

#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/object_safety.h"
#include "platform/com/property_bag.h"
#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"
#include "platform/registry/registry.h"
#include "platform/ui/colors.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/dispatch_calls.h"
#include "tests/support/notify_sink.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::com;
using namespace tuvi::player;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// An event sink as a script bridge is: plain IDispatch, keeping each event with its two texts.
class EventSink final : public Object<IDispatch> {
public:
    struct Event {
        DISPID id;
        std::u16string param1;
        std::u16string param2;
        bool operator==(const Event&) const = default;
    };

    HRESULT GetIDsOfNames(std::u16string_view, DISPID&) override { return DISP_E_UNKNOWNNAME; }
    HRESULT GetTypeInfo(const InterfaceInfo*&) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, InvokeKind, std::span<const Variant> args, Variant*, ExceptionInfo*) override
    {
        Event event { id, {}, {} };
        if (args.size() == 2) {
            event.param1 = args[0].value().to_bstr().value_or(u"?");
            event.param2 = args[1].value().to_bstr().value_or(u"?");
        }
        m_events.push_back(event);
        return S_OK;
    }

    std::vector<Event> m_events;
};

class PlayerAutomation : public testing::Test, public DispatchCalls {
protected:
    PlayerAutomation() { TempRegistry::use(); ui::set_dialog_service(&dialogs); }
    ~PlayerAutomation() override
    {
        control = nullptr;
        ui::set_dialog_service(nullptr);
    }

    int free_port()
    {
        net::TcpServer probe(loop);
        probe.open(0);
        return probe.port();
    }

    IDispatch& dispatch_target() override { return *control; }

    template <class Sink>
    HRESULT connect(const Guid& iid, ComPtr<Sink>& sink)
    {
        sink = make<Sink>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(ComPtr<IDispatch>(control.get()).query<IConnectionPointContainer>()->FindConnectionPoint(iid, point),
            S_OK);
        uint32_t cookie = 0;
        return point->Advise(sink->unknown(), cookie);
    }

    ComPtr<IPersistPropertyBag> persistence()
    {
        return ComPtr<IDispatch>(control.get()).query<IPersistPropertyBag>();
    }

    loop::ManualClock clock;
    loop::Loop loop { clock };
    ui::ScriptedDialogs dialogs;
    TempFolder folder;
    ComPtr<TTuviPlayerLibraryImpl> control = make<TTuviPlayerLibraryImpl>(free_port());
};

}

TEST_F(PlayerAutomation, TheMembersHaveTheirDispidsAndTheirSlotOrder)
{
    const std::pair<const char16_t*, DISPID> members[] = { { u"Visible", 1 }, { u"Cursor", 14 }, { u"Play", 15 },
        { u"Pause", 16 }, { u"Stop", 17 }, { u"ToggleFullScreen", 18 }, { u"ChangeSpeed", 19 },
        { u"SetPosition", 20 }, { u"BookMark", 21 }, { u"Record", 22 }, { u"RecordStop", 23 },
        { u"ToggleCaption", 24 }, { u"Mute", 25 }, { u"SAMIFileName", 26 }, { u"FileName", 27 }, { u"Volume", 28 },
        { u"PlayState", 29 }, { u"CurrentPosition", 30 }, { u"Duration", 31 }, { u"InitPlayerURL", 32 },
        { u"ContentsKey", 33 }, { u"TBMDir", 34 }, { u"UseTime", 35 }, { u"PlaySpeed", 36 }, { u"RecordMode", 37 },
        { u"EnableFullScreen", 38 } };
    for (auto [name, expected] : members) {
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(name, id), S_OK) << base::utf16_to_utf8(name);
        EXPECT_EQ(id, expected) << base::utf16_to_utf8(name);
    }

    // After the standard surface: the own members in the order of the call table, read before write.
    const InterfaceInfo& info = TTuviPlayerLibraryImpl::members().info();
    std::vector<std::u16string> own;
    for (const MemberInfo& member : info.members)
        if (member.id >= 15)
            own.push_back(member.name);
    std::vector<std::u16string> properties(own.begin() + 10, own.end());
    EXPECT_THAT(std::vector(own.begin(), own.begin() + 10),
        ElementsAre(u"Play", u"Pause", u"Stop", u"ToggleFullScreen", u"ChangeSpeed", u"SetPosition", u"BookMark",
            u"Record", u"RecordStop", u"ToggleCaption"));
    EXPECT_THAT(properties,
        ElementsAre(u"Mute", u"Mute", u"SAMIFileName", u"SAMIFileName", u"FileName", u"FileName", u"Volume", u"Volume",
            u"CurrentPosition", u"CurrentPosition", u"Duration", u"Duration", u"InitPlayerURL", u"InitPlayerURL",
            u"ContentsKey", u"ContentsKey", u"TBMDir", u"TBMDir", u"UseTime", u"UseTime", u"PlayState", u"PlayState",
            u"PlaySpeed", u"PlaySpeed", u"RecordMode", u"RecordMode", u"EnableFullScreen", u"EnableFullScreen"));
    const MemberInfo* change_speed = info.find(dispid::ChangeSpeed, InvokeKind::method);
    ASSERT_TRUE(change_speed);
    EXPECT_EQ(change_speed->params[1].type, VarType::r4);

    const InterfaceInfo& events = TTuviPlayerLibraryImpl::event_interface();
    EXPECT_EQ(events.iid, DIID_ITuviPlayerLibraryEvents);
    ASSERT_EQ(events.members.size(), 11u) << "the eight standard form events, then the three of the player";
    EXPECT_EQ(events.members[8].name, u"MediaEvent");
    EXPECT_EQ(events.members[10].id, 18);
    EXPECT_TRUE(events.members[10].params[1].by_ref);
}

TEST_F(PlayerAutomation, TheClassInformationNamesTheClassItsEventsAndTheThreeEnumerations)
{
    const ClassInfo* info = nullptr;
    ASSERT_EQ(ComPtr<IDispatch>(control.get()).query<IProvideClassInfo>()->GetClassInfo(info), S_OK);
    EXPECT_EQ(info->clsid, CLSID_TuviPlayerLibrary);
    EXPECT_EQ(info->events, &TTuviPlayerLibraryImpl::event_interface());
    ASSERT_EQ(info->enums.size(), 3u);
    EXPECT_EQ(info->enums[0].name, u"TxActiveFormBorderStyle");
    EXPECT_EQ(info->enums[0].id, guid("{DD0FE98B-F5E9-47B3-A066-BBA03BCEAC9F}"));
    EXPECT_EQ(info->enums[0].values.back().name, u"afbRaised");
    EXPECT_EQ(info->enums[1].values[2].value, 2);
    EXPECT_EQ(info->enums[2].id, guid("{32F80F36-39CE-4A90-AE7F-D3286000A5B1}"));
    EXPECT_EQ(info->enums[2].values[1].name, u"mbRight");
}

TEST_F(PlayerAutomation, ValuesAtCreation)
{
    const std::pair<const char16_t*, Variant> values[] = { { u"Mute", 0 }, { u"Volume", 100 }, { u"PlayState", 0 },
        { u"CurrentPosition", 0 }, { u"Duration", 1 }, { u"UseTime", 0 }, { u"PlaySpeed", 0 }, { u"RecordMode", 0 },
        { u"EnableFullScreen", 0 }, { u"FileName", u"" }, { u"SAMIFileName", u"" }, { u"InitPlayerURL", u"" },
        { u"ContentsKey", u"" }, { u"TBMDir", u"" }, { u"Caption", u"TuviPlayerLibrary" }, { u"AxBorderStyle", 0 },
        { u"PixelsPerInch", 96 }, { u"Color", int32_t(ui::clBtnFace) } };
    for (const auto& [name, value] : values)
        EXPECT_EQ(get(name), value) << base::utf16_to_utf8(name);
}

TEST_F(PlayerAutomation, VolumeReadsBackClampedToItsScale)
{
    const std::pair<int32_t, int32_t> cases[] = { { 57, 57 }, { 101, 100 }, { -5, 0 } };
    for (auto [written, read] : cases) {
        EXPECT_EQ(put(u"Volume", written), S_OK);
        EXPECT_EQ(get(u"Volume"), Variant(read)) << written;
    }
}

TEST_F(PlayerAutomation, IgnoredWritesChangeNothingAndTellNoSink)
{
    ComPtr<NotifySink> sink;
    ASSERT_EQ(connect(IID_IPropertyNotifySink, sink), S_OK);
    for (const char16_t* name : { u"PlayState", u"PlaySpeed", u"RecordMode", u"EnableFullScreen" }) {
        EXPECT_EQ(put(name, 3), S_OK) << base::utf16_to_utf8(name);
        EXPECT_EQ(get(name), Variant(0)) << base::utf16_to_utf8(name);
    }
    EXPECT_THAT(sink->m_requests, IsEmpty());
    EXPECT_THAT(sink->m_changes, IsEmpty());
}

TEST_F(PlayerAutomation, PersistedWritesAskTheSinksFirstAndTellThemAfter)
{
    ComPtr<NotifySink> sink;
    ASSERT_EQ(connect(IID_IPropertyNotifySink, sink), S_OK);
    EXPECT_EQ(put(u"ContentsKey", u"K7"), S_OK);
    EXPECT_EQ(put(u"TBMDir", u"/tmp/bm"), S_OK);
    EXPECT_EQ(put(u"Mute", 1), S_OK);
    EXPECT_EQ(put(u"UseTime", 100), S_OK);
    EXPECT_THAT(sink->m_requests, ElementsAre(33, 34, 25, 35));
    EXPECT_THAT(sink->m_changes, ElementsAre(33, 34, 25, 35));

    sink->m_answer = S_FALSE;
    EXPECT_EQ(put(u"ContentsKey", u"K8"), S_FALSE);
    EXPECT_EQ(put(u"FileName", u"kpl://10.0.0.5/4711:8000"), S_FALSE);
    EXPECT_EQ(get(u"ContentsKey"), Variant(u"K7"));
    EXPECT_EQ(std::as_const(control->form().controller()).model().back_end(), BackEnd::BackEndWmp);
    EXPECT_THAT(sink->m_changes, ElementsAre(33, 34, 25, 35)) << "a refused write tells no one of a change";
}

TEST_F(PlayerAutomation, FailuresAreAutomationErrorsUnderTheProgId)
{
    ComPtr<NotifySink> sink;
    ASSERT_EQ(connect(IID_IPropertyNotifySink, sink), S_OK);
    clear_error_info();
    ExceptionInfo exception;
    EXPECT_EQ(call(u"FileName", InvokeKind::property_put, { Variant(u"kpl://10.0.0.5/4711:port") }, nullptr, &exception),
        DISP_E_EXCEPTION);
    EXPECT_THAT(base::utf16_to_utf8(exception.description), HasSubstr("port"));
    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, u"TuviPlayerControl.TuviPlayerLibrary");
    EXPECT_EQ(info->iid, IID_ITuviPlayerLibrary);
    EXPECT_THAT(sink->m_changes, IsEmpty());

    // Called directly, not through Invoke: the member guards itself.
    clear_error_info();
    EXPECT_EQ(control->ChangeSpeed(1, std::numeric_limits<float>::quiet_NaN()), DISP_E_EXCEPTION);
    EXPECT_TRUE(get_error_info());
}

TEST_F(PlayerAutomation, EventsReachAtMostFiveSinksOnTheNextTickAndScriptEventNever)
{
    std::vector<ComPtr<EventSink>> sinks(5);
    for (auto& sink : sinks)
        ASSERT_EQ(connect(DIID_ITuviPlayerLibraryEvents, sink), S_OK);
    ComPtr<EventSink> sixth;
    EXPECT_EQ(connect(DIID_ITuviPlayerLibraryEvents, sixth), CONNECT_E_ADVISELIMIT);

    // The page reports full screen and playing; both are raised on the next tick, not before.
    control->form().controller().ServerSocketClientRead(1, "2061\r1242\r");
    for (auto& sink : sinks)
        EXPECT_THAT(sink->m_events, IsEmpty());
    clock.advance(10);
    for (auto& sink : sinks)
        EXPECT_THAT(sink->m_events,
            ElementsAre(EventSink::Event { dispid::MediaEvent, u"10", u"1" },
                EventSink::Event { dispid::MediaEvent, u"2", u"\uC7AC\uC0DD\uC911" })); // 재생중
}

TEST_F(PlayerAutomation, APropertyBagChoosesTheBackEndBeforeItLoadsThePage)
{
    std::string page = folder.write("player.html", "<html><body><script>console.log('loaded');</script></body></html>");
    auto bag = make<PropertyBag>();
    bag->Write(u"InitPlayerURL", Variant(base::utf8_to_utf16(page)));
    bag->Write(u"FileName", Variant(u"kpl://10.0.0.5/4711:8000"));
    ComPtr<NotifySink> sink;
    ASSERT_EQ(connect(IID_IPropertyNotifySink, sink), S_OK);

    std::vector<BackEnd> back_end_at_navigation;
    control->form().WPlayer.on_console_message = [&](const std::string&) {
        back_end_at_navigation.push_back(std::as_const(control->form().controller()).model().back_end());
    };
    ASSERT_EQ(persistence()->Load(bag.get()), S_OK);
    EXPECT_THAT(sink->m_changes, ElementsAre(27, 32)) << "FileName first, whatever the bag's order";
    EXPECT_THAT(back_end_at_navigation, ElementsAre(BackEnd::BackEndKinoplayItem));
    EXPECT_EQ(get(u"InitPlayerURL"),
        Variant(base::utf8_to_utf16(page + "?InitPort=" + std::to_string(std::as_const(control->form().controller()).model().event_port()))));

    auto saved = make<PropertyBag>();
    ASSERT_EQ(persistence()->Save(saved.get(), true, true), S_OK);
    std::vector<std::u16string> names;
    for (const PropertyBag::Entry& entry : saved->entries())
        names.push_back(entry.name);
    EXPECT_THAT(names,
        ElementsAre(u"Mute", u"SAMIFileName", u"FileName", u"Volume", u"PlayState", u"CurrentPosition", u"Duration",
            u"InitPlayerURL", u"ContentsKey", u"TBMDir", u"UseTime", u"PlaySpeed", u"RecordMode", u"EnableFullScreen"));
    EXPECT_EQ(*saved->find(u"FileName"), Variant(u"kpl://10.0.0.5/4711:8000"));
}

TEST_F(PlayerAutomation, ItIsSafeForScriptingAndForInitialisation)
{
    ComPtr<IObjectSafety> safety = ComPtr<IDispatch>(control.get()).query<IObjectSafety>();
    ASSERT_TRUE(safety);
    for (const Guid* iid : { &IID_IDispatch, &IID_ITuviPlayerLibrary, &IID_IPersistPropertyBag }) {
        uint32_t supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*iid, supported, enabled), S_OK);
        EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA);
    }
    EXPECT_TRUE(ComPtr<IDispatch>(control.get()).query<ISupportErrorInfo>());
}
