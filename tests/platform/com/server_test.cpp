#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/platform/com/test_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::com;
using namespace tuvi::test;
using tuvi::registry::Hive;
using tuvi::registry::Registry;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const std::string k_class_key = "CLSID\\" + CLSID_TestControl.to_string();
const std::string k_library_key = "TypeLib\\" + LIBID_TuviTest.to_string();

ComPtr<IClassFactory> factory_of(Server& server)
{
    void* raw = nullptr;
    EXPECT_EQ(server.get_class_object(CLSID_TestControl, IID_IClassFactory, &raw), S_OK);
    return ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(raw));
}

std::optional<std::string> default_value(Registry& registry, const std::string& path)
{
    std::optional<tuvi::registry::Key> key = registry.open_key(Hive::classes_root, path);
    return key ? key->get_string("") : std::nullopt;
}

}

TEST(Server, ClassObjectsMakeInstancesAndTheModuleCountsThem)
{
    Server server({ TestControl::registration() });
    ComPtr<IClassFactory> factory = factory_of(server);
    ASSERT_TRUE(factory);
    EXPECT_EQ(server.can_unload_now(), S_OK) << "a class object alone does not hold the library";

    void* raw = nullptr;
    ComPtr<TestControl> outer = make<TestControl>();
    EXPECT_EQ(factory->CreateInstance(outer->unknown(), IID_IUnknown, &raw), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestControl, &raw), S_OK);
    ComPtr<ITestControl> control = ComPtr<ITestControl>::adopt(static_cast<ITestControl*>(raw));
    EXPECT_EQ(server.can_unload_now(), S_FALSE);
    control.reset();
    EXPECT_EQ(server.can_unload_now(), S_OK);

    factory->LockServer(true);
    EXPECT_EQ(server.can_unload_now(), S_FALSE);
    factory->LockServer(false);
    EXPECT_EQ(server.can_unload_now(), S_OK);

    EXPECT_EQ(server.get_class_object(IID_ITestControl, IID_IClassFactory, &raw), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);
}

TEST(Server, ACreationFunctionThatThrowsGivesEFailWithTheReason)
{
    ClassRegistration entry = TestControl::registration();
    entry.create = [](Module&) -> ComPtr<IUnknown> { throw tuvi::base::Error("no memory for the form"); };
    Server server({ entry });
    void* raw = nullptr;
    EXPECT_EQ(factory_of(server)->CreateInstance(nullptr, IID_IUnknown, &raw), E_FAIL);
    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"no memory for the form");
    EXPECT_EQ(info->source, u"TuviTest.TestControl");
}

TEST(Registration, WritesTheClassKeysAndRemovesExactlyThem)
{
    TempRegistry::use();
    Registry registry(TempRegistry::use().parent_path() / "registration.db");
    // Neighbours that must survive: another class, another version of the same type library.
    registry.create_key(Hive::classes_root, "CLSID\\{00000000-0000-0000-0000-000000000001}").set_string("", "other");
    registry.create_key(Hive::classes_root, k_library_key + "\\2.0").set_string("", "newer");

    register_class(registry, TestControl::registration(), "/opt/tuvi/lib/tuvi_test_control.so");
    EXPECT_EQ(default_value(registry, k_class_key), "TuviTest TestControl Control");
    EXPECT_EQ(default_value(registry, k_class_key + "\\ProgID"), "TuviTest.TestControl");
    EXPECT_EQ(default_value(registry, k_class_key + "\\InprocServer32"), "/opt/tuvi/lib/tuvi_test_control.so");
    EXPECT_EQ(registry.open_key(Hive::classes_root, k_class_key + "\\InprocServer32")->get_string("ThreadingModel"),
        "Apartment");
    EXPECT_EQ(default_value(registry, k_class_key + "\\ToolboxBitmap32"), "/opt/tuvi/lib/tuvi_test_control.so,1");
    EXPECT_EQ(default_value(registry, k_class_key + "\\Verb\\0"), "Properties,0,2");

    unregister_class(registry, TestControl::registration());
    EXPECT_FALSE(registry.open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(registry.open_key(Hive::classes_root, "TuviTest.TestControl"));
    EXPECT_FALSE(registry.open_key(Hive::classes_root, k_library_key + "\\1.0"));
    EXPECT_EQ(default_value(registry, k_library_key + "\\2.0"), "newer");
    EXPECT_EQ(default_value(registry, "CLSID\\{00000000-0000-0000-0000-000000000001}"), "other");

    unregister_class(registry, TestControl::registration()); // nothing left to remove is no error
    registry.delete_tree(Hive::classes_root, k_library_key + "\\2.0");
    register_class(registry, TestControl::registration(), "/x.so");
    unregister_class(registry, TestControl::registration());
    EXPECT_FALSE(registry.open_key(Hive::classes_root, k_library_key)) << "the last version takes its library key along";
}

TEST(Registration, AFailingClassLeavesNothingHalfRegistered)
{
    TempRegistry::use();
    ClassRegistration nameless = TestControl::registration();
    nameless.clsid = guid("{A1B2C3D4-0000-4000-8000-000000000001}");
    nameless.prog_id.clear();
    Server server({ TestControl::registration(), nameless });
    clear_error_info();
    EXPECT_EQ(server.register_server("/opt/tuvi/lib/tuvi_test_control.so"), SELFREG_E_CLASS);
    std::optional<ErrorInfo> info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_THAT(tuvi::base::utf16_to_utf8(info->description), HasSubstr("no ProgID"));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, "TuviTest.TestControl"));
}
