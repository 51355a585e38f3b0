/*
 * Runs tuvi's register and unregister verbs as child processes and checks what they write into the
 * temporary registry. It checks the exact keys and values registration leaves under the classes
 * root. It then checks that the control can be created by ProgID and called, and that
 * unregistering removes the class, ProgID and type library keys again. Further tests check that
 * load and registration failures exit with 1 and give their reason, and that usage mistakes exit
 * with 2 next to the help and version output. The fixture calls TempRegistry::use before each
 * test, so every child works on that registry.
 */
#include "platform/base/text.h"
#include "platform/com/create.h"
#include "platform/com/error_info.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "tests/host/tuvi_process.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/platform/com/test_control_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::com;
using namespace tuvi::test;
using tuvi::registry::Hive;
using tuvi::registry::Registry;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The expected output compares against this path whole while the first test also splits it into
// folder and file name, so it is taken to be absolute.
const std::filesystem::path k_library = TEST_CONTROL_LIBRARY;
const std::string k_class_key = "CLSID\\" + CLSID_TestControl.to_string();
const std::string k_library_key = "TypeLib\\" + LIBID_TuviTest.to_string();


// Returns nullopt when the key cannot be opened; otherwise whatever get_string yields. An empty
// name reads the key's default value.
std::optional<std::string> value(const std::string& path, const std::string& name = "")
{
    std::optional<tuvi::registry::Key> key = Registry::user().open_key(Hive::classes_root, path);
    return key ? key->get_string(name) : std::nullopt;
}

class RegisterVerbTest : public testing::Test {
protected:
    void SetUp() override { TempRegistry::use(); }
};

}

TEST_F(RegisterVerbTest, RegistersCreatesByProgIdAndUnregisters)
{
    // A relative path is registered as the absolute one.
    Outcome registered = run_command("cd " + quoted(k_library.parent_path().string()) + " && "
        + tuvi_command("register " + k_library.filename().string()));
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out,
        "registered TuviTest.TestControl " + CLSID_TestControl.to_string() + " in " + k_library.string() + "\n");

    const std::string path = k_library.string();
    struct Expected {
        std::string key;
        std::string name;
        std::string value;
    };
    // Each entry gives a key under the classes root, a value name (empty for the default value)
    // and the exact string expected there.
    const Expected keys[] = {
        { k_class_key, "", "TuviTest TestControl Control" },
        { k_class_key + "\\ProgID", "", "TuviTest.TestControl" },
        { k_class_key + "\\InprocServer32", "", path },
        { k_class_key + "\\InprocServer32", "ThreadingModel", "Apartment" },
        { k_class_key + "\\TypeLib", "", LIBID_TuviTest.to_string() },
        { k_class_key + "\\Version", "", "1.0" },
        { k_class_key + "\\MiscStatus", "", "0" },
        { k_class_key + "\\MiscStatus\\1", "", "131473" },
        { k_class_key + "\\ToolboxBitmap32", "", path + ",1" },
        { k_class_key + "\\Verb\\0", "", "Properties,0,2" },
        { "TuviTest.TestControl", "", "TuviTest TestControl Control" },
        { "TuviTest.TestControl\\CLSID", "", CLSID_TestControl.to_string() },
        { k_library_key + "\\1.0", "", "TuviTest Library" },
    };
    // The key and value name go into the failure message, so one missing value does not hide the
    // rest.
    for (const Expected& e : keys)
        EXPECT_EQ(value(e.key, e.name), e.value) << e.key << " " << e.name;
    std::optional<tuvi::registry::Key> class_key = Registry::user().open_key(Hive::classes_root, k_class_key);
    ASSERT_TRUE(class_key);
    // ElementsAre demands exactly these eight subkeys in this order, so any extra key written
    // under the class fails the test.
    EXPECT_THAT(class_key->subkeys(), ElementsAre("Control", "InprocServer32", "MiscStatus", "ProgID",
                                          "ToolboxBitmap32", "TypeLib", "Verb", "Version"));
    // Control must exist as a key yet have no default value, which the next line checks by opening
    // it.
    EXPECT_EQ(value(k_class_key + "\\Control"), std::nullopt) << "an empty key";
    EXPECT_TRUE(Registry::user().open_key(Hive::classes_root, k_class_key + "\\Control"));

    // Created as a page would: by ProgID, through dlopen, and called.
    ComPtr<ITestControl> control;
    // Creation goes through the registry just written. On failure, the error-info description says
    // why.
    ASSERT_EQ(create_instance(k_test_prog_id, control), S_OK) << tuvi::base::utf16_to_utf8(get_error_info()->description);
    EXPECT_EQ(control->put_Count(12), S_OK);
    int32_t count = 0;
    control->get_Count(&count);
    EXPECT_EQ(count, 12);
    DISPID id = 0;
    ASSERT_EQ(control->GetIDsOfNames(u"title", id), S_OK);
    // A non-ASCII string passed through IDispatch property_put.
    std::vector<Variant> args { Variant(u"\uC81C\uBAA9") };
    EXPECT_EQ(control->Invoke(id, InvokeKind::property_put, args, nullptr, nullptr), S_OK);
    // Fail must both return DISP_E_EXCEPTION and leave its message in the error info, compared
    // after converting k_fail_message from ANSI to UTF-16.
    EXPECT_EQ(control->Fail(), DISP_E_EXCEPTION);
    EXPECT_EQ(get_error_info()->description, tuvi::base::ansi_to_utf16(k_fail_message));
    // The control is released before its registration is removed.
    control.reset();

    Outcome unregistered = run_command(tuvi_command("unregister " + quoted(path)));
    EXPECT_EQ(unregistered.status, 0) << unregistered.err;
    EXPECT_EQ(unregistered.out,
        "unregistered TuviTest.TestControl " + CLSID_TestControl.to_string() + " in " + path + "\n");
    // After unregistering, none of the three trees may remain, and creating by ProgID must report
    // the class as not registered.
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_class_key));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, "TuviTest.TestControl"));
    EXPECT_FALSE(Registry::user().open_key(Hive::classes_root, k_library_key));
    ComPtr<ITestControl> gone;
    EXPECT_EQ(create_instance(k_test_prog_id, gone), REGDB_E_CLASSNOTREG);
}

TEST_F(RegisterVerbTest, FailuresExitNonZeroWithTheReason)
{
    struct Case {
        std::string command;
        std::vector<std::string> message_parts;
    };
    // A library that loads but exports neither DllRegisterServer nor DllUnregisterServer.
    const std::string base_library = NOT_A_SERVER_LIBRARY;
    const Case cases[] = {
        { tuvi_command("register /nonexistent/Missing.so"),
            { "cannot load /nonexistent/Missing.so", "cannot open shared object file" } },
        { tuvi_command("register " + quoted(base_library)), { base_library, "has no DllRegisterServer entry point" } },
        { tuvi_command("unregister " + quoted(base_library)), { "has no DllUnregisterServer entry point" } },
        { "TUVI_REGISTRY=/proc/no-such-folder/registry.db " + tuvi_command("register " + quoted(k_library.string())),
            { "DllRegisterServer of " + k_library.string() + " failed: ", "/proc/no-such-folder" } },
    };
    // Every failure must exit with 1, print nothing to standard output and contain each listed
    // part on standard error.
    for (const Case& c : cases) {
        Outcome result = run_command(c.command);
        EXPECT_EQ(result.status, 1) << c.command;
        EXPECT_THAT(result.out, IsEmpty()) << c.command;
        for (const std::string& part : c.message_parts)
            EXPECT_THAT(result.err, HasSubstr(part)) << c.command;
    }
}

TEST_F(RegisterVerbTest, UsageComesWithHelpAndWithMistakes)
{
    Outcome help = run_command(tuvi_command("--help"));
    EXPECT_EQ(help.status, 0);
    for (const char* part : { "register", "unregister", "run", "$TUVI_REGISTRY", "Exit status: 0" })
        EXPECT_THAT(help.out, HasSubstr(part));
    for (const char* verb : { "register", "unregister" }) {
        Outcome verb_help = run_command(tuvi_command(std::string(verb) + " --help"));
        EXPECT_EQ(verb_help.status, 0) << verb;
        EXPECT_THAT(verb_help.out, HasSubstr(std::string("Usage: tuvi ") + verb + " [OPTIONS] LIB..."));
        // An empty standard error shows that "--help" after a verb is taken as a request for help,
        // not as a library name to load.
        EXPECT_THAT(verb_help.err, IsEmpty()) << "no library named --help is loaded";
    }
    Outcome version = run_command(tuvi_command("--version"));
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, testing::MatchesRegex("tuvi [0-9]+\\.[0-9]+\\.[0-9]+\n"));

    struct Case {
        std::string arguments;
        std::string message;
    };
    // Each usage mistake must exit with 2, a status kept apart from the 1 used for failures while
    // registering.
    const Case mistakes[] = {
        { "", "Usage: tuvi [OPTIONS] SUBCOMMAND" },
        { "frobnicate", "unknown verb \"frobnicate\"" },
        { "register", "LIB is required" },
        { "unregister", "tuvi unregister --help explains the arguments" },
        { "register --bogus x.so", "tuvi register --help explains the arguments" },
    };
    for (const Case& c : mistakes) {
        Outcome result = run_command(tuvi_command(c.arguments));
        EXPECT_EQ(result.status, 2) << c.arguments;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.arguments;
    }
}
