#include "platform/base/text.h"
#include "platform/com/create.h"
#include "platform/com/error_info.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/temp_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::com;
using tuvi::registry::Hive;
using tuvi::test::TempRegistry;
using tuvi::registry::Registry;
using testing::HasSubstr;

namespace {

// Registers a class by hand, the way a broken or foreign installation might have left it.
void register_by_hand(const std::string& prog_id, const std::string& clsid, const std::string& library)
{
    Registry& registry = Registry::user();
    registry.create_key(Hive::classes_root, prog_id + "\\CLSID").set_string("", clsid);
    registry.create_key(Hive::classes_root, "CLSID\\" + clsid + "\\InprocServer32").set_string("", library);
}

std::string error_description()
{
    std::optional<ErrorInfo> info = get_error_info();
    return info ? tuvi::base::utf16_to_utf8(info->description) : "no error info";
}

class CreateTest : public testing::Test {
protected:
    void SetUp() override { TempRegistry::use(); }
};

}

TEST_F(CreateTest, FailuresSayWhatIsWrong)
{
    register_by_hand("Tuvi.Missing", "{B0000000-0000-4000-8000-000000000001}", "/nonexistent/Missing.so");
    register_by_hand("Tuvi.NotAServer", "{B0000000-0000-4000-8000-000000000002}", NOT_A_SERVER_LIBRARY);
    register_by_hand("Tuvi.Malformed", "{not a guid}", "/x.so");

    struct Case {
        const char* prog_id;
        HRESULT expected;
        std::vector<std::string> message_parts;
    };
    const Case cases[] = {
        { "Tuvi.Unknown", REGDB_E_CLASSNOTREG, { "\"Tuvi.Unknown\" is not registered" } },
        { "", REGDB_E_CLASSNOTREG, { "is not a ProgID" } },
        { "CLSID\\Tuvi", REGDB_E_CLASSNOTREG, { "is not a ProgID" } },
        { "Tuvi.Malformed", REGDB_E_CLASSNOTREG, { "malformed CLSID \"{not a guid}\"" } },
        { "Tuvi.Missing", CO_E_DLLNOTFOUND, { "Cannot load /nonexistent/Missing.so", "No such file" } },
        { "Tuvi.NotAServer", CO_E_ERRORINDLL, { NOT_A_SERVER_LIBRARY, "no DllGetClassObject" } },
    };
    for (const Case& c : cases) {
        ComPtr<IUnknown> object;
        EXPECT_EQ(create_instance(c.prog_id, object), c.expected) << c.prog_id;
        EXPECT_FALSE(object);
        std::string description = error_description();
        for (const std::string& part : c.message_parts)
            EXPECT_THAT(description, HasSubstr(part)) << c.prog_id;
    }

    ComPtr<IUnknown> object;
    EXPECT_EQ(create_instance(guid("{B0000000-0000-4000-8000-0000000000FF}"), object), REGDB_E_CLASSNOTREG);
    EXPECT_THAT(error_description(), HasSubstr("{B0000000-0000-4000-8000-0000000000FF} is not registered"));
}

TEST_F(CreateTest, ProgIdsResolveToTheirClsid)
{
    register_by_hand("Tuvi.Lookup", "{b0000000-0000-4000-8000-000000000003}", "/x.so");
    Guid clsid;
    ASSERT_EQ(clsid_from_prog_id("tuvi.lookup", clsid), S_OK) << "ProgIDs match without regard to case";
    EXPECT_EQ(clsid, guid("{B0000000-0000-4000-8000-000000000003}"));
}
