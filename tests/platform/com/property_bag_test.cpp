#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"
#include "tests/platform/com/test_control.h"
#include "tests/platform/com/test_sinks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::com;
using namespace tuvi::test;
using testing::HasSubstr;

namespace {

// "제목" (title).
const std::u16string k_title = u"\uC81C\uBAA9";

class PropertyBagTest : public testing::Test {
protected:
    // A page's PARAM values: texts, here in alphabetical order, unlike the property map.
    ComPtr<PropertyBag> params(std::initializer_list<std::pair<std::u16string, std::u16string>> values)
    {
        ComPtr<PropertyBag> bag = make<PropertyBag>();
        for (const auto& [name, value] : values)
            bag->Write(name, Variant(value));
        return bag;
    }
    HRESULT load(PropertyBag& bag) { return m_control.query<IPersistPropertyBag>()->Load(&bag); }
    std::u16string setter_log()
    {
        std::u16string log;
        m_control->get_SetterLog(&log);
        return log;
    }

    ComPtr<TestControl> m_control = make<TestControl>();
};

}

TEST_F(PropertyBagTest, TheBagKeepsNamedValuesInOrder)
{
    ComPtr<PropertyBag> bag = make<PropertyBag>();
    EXPECT_EQ(bag->Write(u"FileName", Variant(u"a.wmv")), S_OK);
    EXPECT_EQ(bag->Write(u"InitPlayerURL", Variant(u"player.html")), S_OK);
    EXPECT_EQ(bag->Write(u"filename", Variant(u"b.wmv")), S_OK);
    ASSERT_EQ(bag->entries().size(), 2u);
    EXPECT_EQ(bag->entries()[0].name, u"FileName");
    EXPECT_EQ(bag->entries()[0].value, Variant(u"b.wmv")) << "written again in place";

    Variant value;
    EXPECT_EQ(bag->Read(u"INITPLAYERURL", value), S_OK);
    EXPECT_EQ(value, Variant(u"player.html"));
    EXPECT_EQ(bag->Read(u"Volume", value), E_INVALIDARG);

    Variant target(7);
    bag->Write(u"Volume", Variant::by_ref(target));
    target = Variant(8);
    EXPECT_EQ(*bag->find(u"Volume"), Variant(7)) << "the bag keeps values, not references";
}

TEST_F(PropertyBagTest, LoadingWritesTextValuesThroughTheSettersInMapOrder)
{
    ComPtr<PropertyBag> bag = params({ { u"Count", u"150" }, { u"Speed", u"1.5" }, { u"Title", k_title } });
    ASSERT_EQ(load(*bag), S_OK);
    EXPECT_EQ(setter_log(), u"Title,Speed,Count");

    int32_t count = 0;
    float speed = 0;
    std::u16string title;
    m_control->get_Count(&count);
    m_control->get_Speed(&speed);
    m_control->get_Title(&title);
    EXPECT_EQ(count, 150);
    EXPECT_EQ(speed, 1.5f);
    EXPECT_EQ(title, k_title);
}

TEST_F(PropertyBagTest, AMissingEntryIsSkippedAndKeepsItsValue)
{
    ComPtr<PropertyBag> bag = params({ { u"count", u" 42 " }, { u"Unknown", u"x" } });
    ASSERT_EQ(load(*bag), S_OK);
    EXPECT_EQ(setter_log(), u"Count");
    float speed = 0;
    m_control->get_Speed(&speed);
    EXPECT_EQ(speed, 1.0f);
}

TEST_F(PropertyBagTest, AValueThatDoesNotConvertFailsTheLoadNamingTheProperty)
{
    clear_error_info();
    ComPtr<PropertyBag> bag = params({ { u"Count", u"abc" }, { u"Title", k_title } });
    EXPECT_EQ(load(*bag), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(setter_log(), u"Title") << "the properties before it in map order were loaded";
    int32_t count = -1;
    m_control->get_Count(&count);
    EXPECT_EQ(count, 0);

    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    std::string description = tuvi::base::utf16_to_utf8(info->description);
    EXPECT_THAT(description, HasSubstr("\"Count\""));
    EXPECT_THAT(description, HasSubstr("\"abc\""));
    EXPECT_THAT(description, HasSubstr("I4"));
    EXPECT_EQ(info->iid, IID_ITestControl);
}

TEST_F(PropertyBagTest, ARefusedWriteDoesNotStopTheLoad)
{
    ComPtr<NotifySink> sink = make<NotifySink>();
    sink->m_answer = S_FALSE;
    ComPtr<IConnectionPoint> notify;
    m_control.query<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, notify);
    uint32_t cookie = 0;
    notify->Advise(sink->unknown(), cookie);

    ComPtr<PropertyBag> bag = params({ { u"Count", u"3" }, { u"Title", k_title } });
    EXPECT_EQ(load(*bag), S_OK);
    EXPECT_EQ(setter_log(), u"Title,Count");
    EXPECT_THAT(sink->m_requests, testing::ElementsAre(dispid::Title, dispid::Count));
}

TEST_F(PropertyBagTest, SavingReadsEveryPropertyInMapOrder)
{
    m_control->Move(9, 0.5f);
    m_control->put_Title(k_title);
    ComPtr<IPersistPropertyBag> persist = m_control.query<IPersistPropertyBag>();
    ComPtr<PropertyBag> bag = make<PropertyBag>();
    ASSERT_EQ(persist->Save(bag.get(), true, true), S_OK);
    ASSERT_EQ(bag->entries().size(), 3u);
    EXPECT_EQ(bag->entries()[0].name, u"Title");
    EXPECT_EQ(bag->entries()[0].value, Variant(k_title));
    EXPECT_EQ(bag->entries()[1].name, u"Speed");
    EXPECT_EQ(bag->entries()[1].value, Variant(0.5f));
    EXPECT_EQ(bag->entries()[2].name, u"Count");
    EXPECT_EQ(bag->entries()[2].value, Variant(9));

    Guid clsid;
    EXPECT_EQ(persist->GetClassID(clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestControl);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}
