// The automation object as a page's script and a container reach it: through IDispatch, the
// property-change and event connection points, a property bag and object safety.

#include "TuviNewBookmark/automation_object.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"
#include "tests/TuviNewBookmark/bookmark_test_support.h"
#include "tests/support/dispatch_calls.h"
#include "tests/support/notify_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

using namespace tuvi;
using namespace tuvi::bookmark;
using namespace tuvi::com;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// An event sink as a script bridge would be: plain IDispatch, calling on_event for each event.
class EventSink final : public Object<IDispatch> {
public:
    // GetIDsOfNames and GetTypeInfo always fail, so a connection point can reach this sink only by
    // calling Invoke with the event's DISPID, as it would for a script bridge with no type
    // library.
    HRESULT GetIDsOfNames(std::u16string_view, DISPID&) override { return DISP_E_UNKNOWNNAME; }
    HRESULT GetTypeInfo(const InterfaceInfo*&) override { return E_NOTIMPL; }
    // Every call is recorded before on_event runs, so the hook already finds the current DISPID at
    // the end of m_events. The call always reports S_OK, whatever the event.
    HRESULT Invoke(DISPID id, InvokeKind, std::span<const Variant>, Variant*, ExceptionInfo*) override
    {
        m_events.push_back(id);
        if (on_event)
            on_event(id);
        return S_OK;
    }

    // Empty by default, in which case Invoke only records the DISPID.
    std::function<void(DISPID)> on_event;
    std::vector<DISPID> m_events;
};

// The put, get, method and call helpers used below come from DispatchCalls and reach the object
// through dispatch_target. Each test therefore goes through name lookup and Invoke, as a page's
// script does.
class BookmarkAutomationTest : public testing::Test, public DispatchCalls {
protected:
    // The control is read on every call, so swapping `control` sends every later put, get and
    // method to the new object.
    IDispatch& dispatch_target() override { return *control; }

    // Looks up the connection point for `iid` through IConnectionPointContainer and advises a new
    // sink on it. The cookie is dropped, so the sink stays connected for as long as the control
    // lives.
    template <class Sink>
    ComPtr<Sink> connect(const Guid& iid)
    {
        auto sink = make<Sink>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(ComPtr<IDispatch>(control.get()).query<IConnectionPointContainer>()->FindConnectionPoint(iid, point), S_OK);
        uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink->unknown(), cookie), S_OK);
        return sink;
    }

    // A control on the test's folder, lecture "L1".
    void set_up_lecture()
    {
        // ASSERT inside this helper ends only the helper; the calling test goes on. TBMDir is set
        // before MediaID, as a page would do it.
        ASSERT_EQ(put(u"TBMDir", base::utf8_to_utf16(folder.path().string())), S_OK);
        ASSERT_EQ(put(u"MediaID", u"L1"), S_OK);
    }

    // Converts the picture's path to UTF-16, because the Variants passed to the control carry
    // UTF-16 text.
    std::u16string picture(const std::string& name) { return base::utf8_to_utf16(picture_file(folder, name)); }

    // Members are built in the order declared, so the loop and the folder exist before the control
    // is made. They are destroyed after it.
    ManualLoop loop;
    TempFolder folder;
    ComPtr<TTuviBookmarkControlImpl> control = make<TTuviBookmarkControlImpl>();
};

}

TEST_F(BookmarkAutomationTest, TheMembersHaveTheirDispids)
{
    struct Case {
        std::u16string name;
        DISPID id;
    };
    // "mediaid" is given in lower case, yet it maps to the DISPID that the writes of "MediaID"
    // report (17), so name lookup ignores case. Caption uses the standard DISPID_CAPTION, -518.
    const Case cases[] = { { u"Visible", 1 }, { u"Cursor", 14 }, { u"Caption", -518 }, { u"Time", 15 },
        { u"BMFile", 16 }, { u"mediaid", 17 }, { u"TBMDir", 18 }, { u"BookmarkCount", 19 }, { u"BookMark", 20 },
        { u"SaveBookMark", 21 }, { u"Scrolling", 22 }, { u"LoadBookMark", 23 } };
    for (const Case& c : cases) {
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(c.name, id), S_OK) << base::utf16_to_utf8(c.name);
        EXPECT_EQ(id, c.id) << base::utf16_to_utf8(c.name);
    }

    const InterfaceInfo* info = nullptr;
    ASSERT_EQ(control->GetTypeInfo(info), S_OK);
    // The type information must describe BookMark as a method with a BSTR named FileName and an
    // i4, which a script engine uses to coerce its arguments.
    const MemberInfo* bookmark = info->find(dispid::BookMark, InvokeKind::method);
    ASSERT_TRUE(bookmark);
    ASSERT_EQ(bookmark->params.size(), 2u);
    EXPECT_EQ(bookmark->params[0].name, u"FileName");
    EXPECT_EQ(bookmark->params[0].type, VarType::bstr);
    EXPECT_EQ(bookmark->params[1].type, VarType::i4);

    // The event interface has 9 members: the standard form events first and OnSelect last, with
    // DISPID 7.
    const InterfaceInfo& events = TTuviBookmarkControlImpl::event_interface();
    EXPECT_EQ(events.iid, DIID_ITuviBookmarkControlEvents);
    ASSERT_EQ(events.members.size(), 9u) << "the eight standard form events, then OnSelect";
    EXPECT_EQ(events.members.back().name, u"OnSelect");
    EXPECT_EQ(events.members.back().id, 7);
}

TEST_F(BookmarkAutomationTest, WritesOfTimeAndBookmarkCountAreAcceptedAndIgnored)
{
    auto sink = connect<NotifySink>(IID_IPropertyNotifySink);
    EXPECT_EQ(put(u"Time", 5000), S_OK);
    EXPECT_EQ(put(u"BookmarkCount", 7), S_OK);
    // Both writes report S_OK, yet both values still read 0, and the sink is neither asked nor
    // told.
    EXPECT_EQ(get(u"Time"), Variant(0));
    EXPECT_EQ(get(u"BookmarkCount"), Variant(0));
    EXPECT_TRUE(sink->m_requests.empty());
    EXPECT_TRUE(sink->m_changes.empty());
}

TEST_F(BookmarkAutomationTest, SavingAndLoadingThroughScriptSetTheFileAndTheCount)
{
    set_up_lecture();
    EXPECT_EQ(get(u"BMFile"), Variant(u""));
    // The first BookMark passes 61'000 ms as an integer; the second passes the time as text, which
    // the control must convert.
    ASSERT_EQ(method(u"BookMark", { picture("a.jpg"), 61'000 }), S_OK);
    ASSERT_EQ(method(u"BookMark", { picture("b.jpg"), Variant(u"3723999") }), S_OK) << "script may pass text";
    // BookMark alone leaves the count at 0. Only SaveBookMark or LoadBookMark set it.
    EXPECT_EQ(get(u"BookmarkCount"), Variant(0)) << "it follows saves and loads only";

    ASSERT_EQ(method(u"SaveBookMark"), S_OK);
    EXPECT_EQ(get(u"BookmarkCount"), Variant(2));
    EXPECT_EQ(get(u"BMFile"), Variant(base::utf8_to_utf16((folder.path() / "onlinebm_L1.tbm").string())));

    // After the swap the fixture's helpers talk to a fresh control, while the first one lives on
    // in `second` until the end of the test.
    auto second = make<TTuviBookmarkControlImpl>();
    std::swap(control, second);
    set_up_lecture();
    ASSERT_EQ(method(u"LoadBookMark"), S_OK);
    EXPECT_EQ(get(u"BookmarkCount"), Variant(2));
    EXPECT_EQ(control->form().BMSlotCount(), 2);
    EXPECT_EQ(control->form().BMTimes()[1], 3'723'999);
}

TEST_F(BookmarkAutomationTest, PersistedWritesAskTheSinksFirstAndTellThemAfter)
{
    auto sink = connect<NotifySink>(IID_IPropertyNotifySink);
    EXPECT_EQ(put(u"MediaID", u"L1"), S_OK);
    EXPECT_EQ(put(u"BMFile", u"\uAC15\uC758.tbm"), S_OK); // "강의.tbm"
    EXPECT_EQ(put(u"TBMDir", base::utf8_to_utf16((folder.path() / "bm").string())), S_OK);
    // Each write asks the sink first and then tells it of the change, using the written property's
    // DISPID in the order of the writes: MediaID (17), BMFile (16), TBMDir (18).
    EXPECT_THAT(sink->m_requests, ElementsAre(17, 16, 18));
    EXPECT_THAT(sink->m_changes, ElementsAre(17, 16, 18));
    EXPECT_EQ(get(u"BMFile"), Variant(u"\uAC15\uC758.tbm"));
    EXPECT_EQ(control->form().BMFile(), "\xB0\xAD\xC0\xC7.tbm") << "kept in code page 949";
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "bm" / "temp"));

    // With the sink answering S_FALSE, each write returns S_FALSE and the value stays as it was.
    sink->m_answer = S_FALSE;
    EXPECT_EQ(put(u"MediaID", u"L2"), S_FALSE);
    EXPECT_EQ(put(u"TBMDir", u"/elsewhere"), S_FALSE);
    EXPECT_EQ(get(u"MediaID"), Variant(u"L1"));
    EXPECT_EQ(get(u"TBMDir"), Variant(base::utf8_to_utf16((folder.path() / "bm").string())));
    EXPECT_THAT(sink->m_changes, ElementsAre(17, 16, 18)) << "a refused write tells no one of a change";
}

TEST_F(BookmarkAutomationTest, FailuresAreAutomationErrorsUnderTheControlsNameAndChangeNothing)
{
    set_up_lecture();
    auto sink = connect<NotifySink>(IID_IPropertyNotifySink);
    struct Case {
        const char* what;
        std::function<HRESULT(ExceptionInfo*)> call;
        const char* message;
    };
    // 50 bytes of 'x' make a file that exists but is no picture. The error must name it.
    std::string not_a_picture = folder / "notes.txt";
    write_bytes(not_a_picture, Bytes(50, 'x'));
    const Case cases[] = {
        { "a MediaID with a separator",
            [&](ExceptionInfo* e) { return call(u"MediaID", InvokeKind::property_put, { Variant(u"../L2") }, nullptr, e); },
            "cannot be part of a bookmark file name" },
        { "a picture that is no picture",
            [&](ExceptionInfo* e) { return method(u"BookMark", { base::utf8_to_utf16(not_a_picture), 1000 }, e); },
            "notes.txt" },
    };
    for (const Case& c : cases) {
        // The error info is cleared before each case, so what get_error_info returns afterwards
        // comes from this call alone.
        clear_error_info();
        ExceptionInfo exception;
        EXPECT_EQ(c.call(&exception), DISP_E_EXCEPTION) << c.what;
        EXPECT_THAT(base::utf16_to_utf8(exception.description), HasSubstr(c.message)) << c.what;
        std::optional<ErrorInfo> info = get_error_info();
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->source, CLSID_TuviBookmarkControl.to_u16string());
        EXPECT_EQ(info->iid, IID_ITuviBookmarkControl);
    }
    // Neither failure changed MediaID, sent a change notice or added a slot.
    EXPECT_EQ(get(u"MediaID"), Variant(u"L1"));
    EXPECT_TRUE(sink->m_changes.empty());
    EXPECT_EQ(control->form().BMSlotCount(), 0);

    // Called directly, not through Invoke: the member guards itself.
    clear_error_info();
    EXPECT_EQ(control->put_MediaID(u"a/b"), DISP_E_EXCEPTION);
    EXPECT_TRUE(get_error_info());
}

// OnSelect is posted, not raised during the click. It reaches both sinks only when the manual
// loop's clock moves on.
TEST_F(BookmarkAutomationTest, ADoubleClickRaisesOnSelectToEverySinkOnTheNextTick)
{
    set_up_lecture();
    ASSERT_EQ(method(u"BookMark", { picture("a.jpg"), 3'723'999 }), S_OK);
    auto first = connect<EventSink>(DIID_ITuviBookmarkControlEvents);
    auto second = connect<EventSink>(DIID_ITuviBookmarkControlEvents);
    Variant time_seen;
    first->on_event = [&](DISPID id) {
        if (id == dispid::OnSelect)
            time_seen = get(u"Time"); // the page reads Time from inside the event
    };

    // Double-clicks the image of the first tile, the bookmark made at 3'723'999 ms.
    double_click(control->form(), tiles_of(control->form())[0]->Image);
    EXPECT_THAT(first->m_events, testing::Not(testing::Contains(dispid::OnSelect)));
    loop.clock.advance(10);

    EXPECT_THAT(first->m_events, testing::Contains(dispid::OnSelect));
    EXPECT_THAT(second->m_events, testing::Contains(dispid::OnSelect));
    // The handler reads Time while OnSelect is being delivered and gets 3'723'000 for the bookmark
    // made at 3'723'999: the part below a whole second is dropped.
    EXPECT_EQ(time_seen, Variant(3'723'000));
}

// The bag is filled out of order, and it also holds Time and BookmarkCount. Load must apply only
// the persisted properties, in the order of the property map.
TEST_F(BookmarkAutomationTest, APropertyBagIsAppliedInPropertyMapOrder)
{
    auto sink = connect<NotifySink>(IID_IPropertyNotifySink);
    auto bag = make<PropertyBag>();
    bag->Write(u"TBMDir", Variant(base::utf8_to_utf16((folder.path() / "params").string())));
    bag->Write(u"BookmarkCount", Variant(u"9"));
    bag->Write(u"MediaID", Variant(u"L3"));
    bag->Write(u"Time", Variant(u"5000"));
    bag->Write(u"BMFile", Variant(u"old.tbm"));

    ComPtr<IPersistPropertyBag> persist = ComPtr<IDispatch>(control.get()).query<IPersistPropertyBag>();
    ASSERT_TRUE(persist);
    ASSERT_EQ(persist->Load(bag.get()), S_OK);

    // The notices come in map order, BMFile (16), MediaID (17), TBMDir (18), not in the order the
    // bag was filled. Time and BookmarkCount send none.
    EXPECT_THAT(sink->m_changes, ElementsAre(16, 17, 18));
    EXPECT_EQ(get(u"MediaID"), Variant(u"L3"));
    EXPECT_EQ(get(u"Time"), Variant(0));
    EXPECT_EQ(get(u"BookmarkCount"), Variant(0));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "params" / "temp")) << "made at once";

    auto saved = make<PropertyBag>();
    ASSERT_EQ(persist->Save(saved.get(), true, true), S_OK);
    std::vector<std::u16string> names;
    for (const PropertyBag::Entry& entry : saved->entries())
        names.push_back(entry.name);
    // Save writes every map entry, the ignored ones included, in map order.
    EXPECT_THAT(names, ElementsAre(u"Time", u"BMFile", u"MediaID", u"TBMDir", u"BookmarkCount"));
}

TEST_F(BookmarkAutomationTest, TheControlIsSafeForScriptsAndForPageData)
{
    ComPtr<IObjectSafety> safety = ComPtr<IDispatch>(control.get()).query<IObjectSafety>();
    ASSERT_TRUE(safety);
    for (const Guid& iid : { IID_ITuviBookmarkControl, IID_IDispatch, IID_IPersistPropertyBag }) {
        uint32_t supported = 0;
        uint32_t enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, supported, enabled), S_OK);
        // Each of the three interfaces must offer both the untrusted-caller option and the
        // untrusted-data option.
        EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA);
    }
    ComPtr<ISupportErrorInfo> errors = ComPtr<IDispatch>(control.get()).query<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ITuviBookmarkControl), S_OK);
    ComPtr<IProvideClassInfo> class_info = ComPtr<IDispatch>(control.get()).query<IProvideClassInfo>();
    const ClassInfo* info = nullptr;
    ASSERT_EQ(class_info->GetClassInfo(info), S_OK);
    EXPECT_EQ(info->clsid, CLSID_TuviBookmarkControl);
    EXPECT_EQ(info->events, &TTuviBookmarkControlImpl::event_interface());
}

// Caption is fixed text, and Color goes straight to the form.
TEST_F(BookmarkAutomationTest, TheStandardSurfaceReadsTheForm)
{
    EXPECT_EQ(get(u"Caption"), Variant(u"TuviBookmarkControl"));
    EXPECT_EQ(put(u"Color", 0xFFFFFF), S_OK);
    EXPECT_EQ(control->form().color(), 0xFFFFFF);
    ASSERT_EQ(method(u"Scrolling", { 25 }), S_OK);
    // Scrolling is called as a method with a position of 25. The panel's left edge shows where the
    // form put it.
    EXPECT_EQ(control->form().BookmarkPanel.left(), -98);
}
