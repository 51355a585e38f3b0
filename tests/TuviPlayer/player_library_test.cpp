// The deliverable itself: TuviPlayerControl.so loaded as a container loads it, registered through
// its own export, the control made by its CLSID, and the registration removed again.

#include "TuviPlayer/identities.h"

#include "platform/com/create.h"
#include "platform/com/server.h"
#include "platform/loop/loop.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/control_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace tuvi;
using namespace tuvi::com;
using namespace tuvi::test;
using registry::Hive;
using registry::Registry;

namespace {

// Registry key of the control's class under the classes root, built from the CLSID's string form.
// Most of the expected values below are this key or keys beneath it.
const std::string k_class_key = "CLSID\\" + player::CLSID_TuviPlayerLibrary.to_string();
const std::string k_library_key = "TypeLib\\" + player::LIBID_TuviPlayerControl.to_string();

}

// The library registers itself through its own export, and every expected value is then checked.
// The test creates the control, checks DllCanUnloadNow while the instance lives and after it is
// released, and unregisters. It finally checks that the class, ProgID and type library keys are
// all gone.
TEST(PlayerLibrary, RegistersExactlyTheListedKeysAndRemovesThemAgain)
{
    // Comes before DllRegisterServer so that the registration below lands where Registry::user()
    // reads it back.
    TempRegistry::use();
    loop::ManualClock clock;
    loop::Loop loop { clock };
    // TUVI_PLAYER_LIBRARY is the built library's path. A null handle means the load failed, and
    // dlerror() then gives the reason.
    ControlLibrary library { TUVI_PLAYER_LIBRARY };
    ASSERT_TRUE(library.handle) << dlerror();
    auto register_server = library.find<DllRegisterServerFunction>("DllRegisterServer");
    auto unregister_server = library.find<DllUnregisterServerFunction>("DllUnregisterServer");
    auto can_unload_now = library.find<DllCanUnloadNowFunction>("DllCanUnloadNow");
    // DllGetClassObject is only checked for presence: create_instance reaches the class through
    // the registered InprocServer32 entry.
    ASSERT_TRUE(register_server && unregister_server && can_unload_now);
    ASSERT_TRUE(library.find<DllGetClassObjectFunction>("DllGetClassObject"));

    ASSERT_EQ(register_server(), S_OK);
    // The canonical form is used because InprocServer32 and ToolboxBitmap32 are compared with the
    // resolved path of the library file.
    std::string path = std::filesystem::canonical(TUVI_PLAYER_LIBRARY).string();
    const std::pair<std::string, std::string> values[] = {
        { k_class_key, "TuviPlayerLibrary Control" },
        { k_class_key + "\\ProgID", player::k_player_prog_id },
        { k_class_key + "\\InprocServer32", path },
        { k_class_key + "\\TypeLib", player::LIBID_TuviPlayerControl.to_string() },
        { k_class_key + "\\Version", "1.0" },
        { k_class_key + "\\MiscStatus", "0" },
        { k_class_key + "\\MiscStatus\\1", "131473" },
        { k_class_key + "\\ToolboxBitmap32", path + ",1" },
        { k_class_key + "\\Verb\\0", "Properties,0,2" },
        { std::string(player::k_player_prog_id), "TuviPlayerLibrary Control" },
        { std::string(player::k_player_prog_id) + "\\CLSID", player::CLSID_TuviPlayerLibrary.to_string() },
        { k_library_key + "\\1.0", "TuviPlayerControl Library" },
    };
    // class_value reads a key's default value. Streaming the key names which entry failed.
    for (const auto& [key, value] : values)
        EXPECT_EQ(class_value(key), value) << key;
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    // These keys must exist, but with no default value: get_string("") gives nullopt rather than
    // an empty string.
    for (const char* empty : { "\\Control", "\\Verb" }) {
        std::optional<registry::Key> key = Registry::user().open_key(Hive::classes_root, k_class_key + empty);
        ASSERT_TRUE(key) << empty;
        EXPECT_EQ(key->get_string(""), std::nullopt) << empty;
    }

    {
        // The braces bound the control's lifetime, so the second can_unload_now call sees it
        // released.
        ComPtr<IDispatch> control;
        ASSERT_EQ(create_instance(player::CLSID_TuviPlayerLibrary, control), S_OK);
        // S_FALSE while an object from the library is alive. After the scope closes, the same call
        // must give S_OK.
        EXPECT_EQ(can_unload_now(), S_FALSE);
        EXPECT_TRUE(ComPtr<IDispatch>(control).query<player::ITuviPlayerLibrary>());
    }
    EXPECT_EQ(can_unload_now(), S_OK);

    ASSERT_EQ(unregister_server(), S_OK);
    // Unregistering removes the whole class key, not just its values.
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, player::k_player_prog_id));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_library_key));
}
