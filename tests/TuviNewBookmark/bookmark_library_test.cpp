// The deliverable itself: TuviBookmark.so loaded as a container loads it, registered through its
// own export, and the control made by its ProgID.

#include "TuviNewBookmark/identities.h"
#include "platform/com/create.h"
#include "platform/com/server.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "tests/TuviNewBookmark/bookmark_test_support.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/control_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

using namespace tuvi;
using namespace tuvi::com;
using namespace tuvi::test;
using registry::Hive;
using registry::Registry;

namespace {

const std::string k_class_key = "CLSID\\" + bookmark::CLSID_TuviBookmarkControl.to_string();
const std::string k_library_key = "TypeLib\\" + bookmark::LIBID_TuviBookmark.to_string();

class BookmarkLibraryTest : public testing::Test {
protected:
    void SetUp() override { TempRegistry::use(); }

    ManualLoop m_loop;
    ControlLibrary m_library { TUVI_BOOKMARK_LIBRARY };
};

}

TEST_F(BookmarkLibraryTest, RegistersTheControlAndMakesItByProgId)
{
    ASSERT_TRUE(m_library.handle) << dlerror();
    auto register_server = m_library.find<DllRegisterServerFunction>("DllRegisterServer");
    auto unregister_server = m_library.find<DllUnregisterServerFunction>("DllUnregisterServer");
    auto can_unload_now = m_library.find<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_TRUE(register_server && unregister_server && can_unload_now);
    ASSERT_TRUE(m_library.find<DllGetClassObjectFunction>("DllGetClassObject"));

    ASSERT_EQ(register_server(), S_OK);
    EXPECT_EQ(class_value(k_class_key), "TuviBookmarkControl Control");
    EXPECT_EQ(class_value(k_class_key + "\\ProgID"), bookmark::k_bookmark_prog_id);
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32"), std::filesystem::canonical(TUVI_BOOKMARK_LIBRARY).string());
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(class_value(k_class_key + "\\TypeLib"), bookmark::LIBID_TuviBookmark.to_string());
    EXPECT_EQ(class_value(k_class_key + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(class_value(k_class_key + "\\Verb\\0"), "Properties,0,2");
    EXPECT_TRUE(Registry::user().open_key(Hive::classes_root, k_class_key + "\\Control"));
    EXPECT_EQ(class_value(std::string(bookmark::k_bookmark_prog_id) + "\\CLSID"),
        bookmark::CLSID_TuviBookmarkControl.to_string());
    EXPECT_EQ(class_value(k_library_key + "\\1.0"), "TuviBookmark Library");

    {
        ComPtr<IDispatch> control;
        ASSERT_EQ(create_instance(bookmark::k_bookmark_prog_id, control), S_OK);
        EXPECT_EQ(can_unload_now(), S_FALSE);
        DISPID id = 0;
        ASSERT_EQ(control->GetIDsOfNames(u"Scrolling", id), S_OK);
        std::array args { Variant(25) };
        EXPECT_EQ(control->Invoke(id, InvokeKind::method, args, nullptr, nullptr), S_OK);
        EXPECT_TRUE(ComPtr<IDispatch>(control).query<bookmark::ITuviBookmarkControl>());
    }
    EXPECT_EQ(can_unload_now(), S_OK);

    ASSERT_EQ(unregister_server(), S_OK);
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, bookmark::k_bookmark_prog_id));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_library_key));
}
