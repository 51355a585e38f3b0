// The deliverable itself: TuviPlayerEventSenderProj.so loaded as a container loads it, registered
// through its own export, and the control made by its ProgID.

#include "TuviEventSender/identities.h"
#include "platform/com/create.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "tests/TuviEventSender/sender_test_loop.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/control_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace tuvi;
using namespace tuvi::com;
using namespace tuvi::test;
using registry::Hive;
using registry::Registry;

namespace {

const std::string k_class_key = "CLSID\\" + sender::CLSID_TuviPlayerEventSender.to_string();
const std::string k_library_key = "TypeLib\\" + sender::LIBID_TuviPlayerEventSenderProj.to_string();

class SenderLibraryTest : public SenderTest {
protected:
    void SetUp() override { TempRegistry::use(); }

    ControlLibrary m_library { TUVI_SENDER_LIBRARY };
};

}

TEST_F(SenderLibraryTest, ExportsTheFourEntryPointsAndRegistersTheControl)
{
    ASSERT_TRUE(m_library.handle) << dlerror();
    auto register_server = m_library.find<DllRegisterServerFunction>("DllRegisterServer");
    auto unregister_server = m_library.find<DllUnregisterServerFunction>("DllUnregisterServer");
    ASSERT_TRUE(register_server && unregister_server);
    ASSERT_TRUE(m_library.find<DllGetClassObjectFunction>("DllGetClassObject"));
    ASSERT_TRUE(m_library.find<DllCanUnloadNowFunction>("DllCanUnloadNow"));

    ASSERT_EQ(register_server(), S_OK);
    const std::string library = std::filesystem::canonical(TUVI_SENDER_LIBRARY).string();
    EXPECT_EQ(class_value(k_class_key), "TuviPlayerEventSender Control");
    EXPECT_EQ(class_value(k_class_key + "\\ProgID"), sender::k_prog_id);
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32"), library);
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(class_value(k_class_key + "\\TypeLib"), sender::LIBID_TuviPlayerEventSenderProj.to_string());
    EXPECT_EQ(class_value(k_class_key + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(class_value(k_class_key + "\\Verb\\0"), "Properties,0,2");
    EXPECT_TRUE(Registry::user().open_key(Hive::classes_root, k_class_key + "\\Control"));
    EXPECT_EQ(class_value(std::string(sender::k_prog_id) + "\\CLSID"), sender::CLSID_TuviPlayerEventSender.to_string());
    EXPECT_EQ(class_value(k_library_key + "\\1.0"), "TuviPlayerEventSender");

    ASSERT_EQ(unregister_server(), S_OK);
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, sender::k_prog_id));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_library_key));
}

TEST_F(SenderLibraryTest, AContainerMakesTheControlByItsProgId)
{
    ASSERT_TRUE(m_library.handle) << dlerror();
    ASSERT_EQ(m_library.find<DllRegisterServerFunction>("DllRegisterServer")(), S_OK);
    auto can_unload_now = m_library.find<DllCanUnloadNowFunction>("DllCanUnloadNow");

    ComPtr<sender::ITuviPlayerEventSender> control;
    ASSERT_EQ(create_instance(sender::k_prog_id, control), S_OK);
    int32_t port = 0;
    EXPECT_EQ(control->get_PlayerPort(&port), S_OK);
    EXPECT_EQ(port, 150);
    EXPECT_EQ(can_unload_now(), S_FALSE) << "a live control holds the library";
    control.reset();
    EXPECT_EQ(can_unload_now(), S_OK);

    ASSERT_EQ(m_library.find<DllUnregisterServerFunction>("DllUnregisterServer")(), S_OK);
    EXPECT_EQ(create_instance(sender::k_prog_id, control), REGDB_E_CLASSNOTREG);
}
