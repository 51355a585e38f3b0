#include "platform/registry/registry.h"

#include "platform/base/error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/error_of.h"

#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using tuvi::test::TempFolder;
using tuvi::test::error_of;

using namespace tuvi::registry;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class RegistryTest : public testing::Test {
protected:
    TempFolder m_folder;
    std::filesystem::path m_file = m_folder / "nested/folders/registry.db";
};

}

TEST_F(RegistryTest, ValuesSurviveReopeningTheFile)
{
    {
        Registry registry(m_file);
        Key key = registry.create_key(Hive::classes_root, "CLSID\\{1234}\\InprocServer32");
        key.set_string("", "/usr/lib/tuvi/TuviBookmark.so");
        key.set_string("ThreadingModel", "Apartment");
        key.set_dword("Flags", 0xFFFFFFFFu);
        registry.create_key(Hive::current_user, "Software\\Tuvi").set_string("", "\xED\x95\x9C\xEA\xB8\x80");
    }
    Registry registry(m_file);
    auto key = registry.open_key(Hive::classes_root, "CLSID\\{1234}\\InprocServer32");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->get_string(""), "/usr/lib/tuvi/TuviBookmark.so");
    EXPECT_EQ(key->get_string("ThreadingModel"), "Apartment");
    EXPECT_EQ(key->get_dword("Flags"), 0xFFFFFFFFu);
    EXPECT_EQ(registry.open_key(Hive::current_user, "Software\\Tuvi")->get_string(""), "\xED\x95\x9C\xEA\xB8\x80");
}

TEST_F(RegistryTest, ValuesReadBackOnlyWithTheTypeTheyWereWrittenWith)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "Software\\Microsoft\\MediaPlayer");
    key.set_string("Text", "1");
    key.set_dword("Number", 1);
    EXPECT_EQ(key.get_dword("Text"), std::nullopt);
    EXPECT_EQ(key.get_string("Number"), std::nullopt);
    EXPECT_EQ(key.get_string("Missing"), std::nullopt);
    EXPECT_EQ(key.get_dword(""), std::nullopt);

    key.set_dword("Text", 7); // a write replaces the value, type and all
    EXPECT_EQ(key.get_dword("Text"), 7u);
    EXPECT_EQ(key.get_string("Text"), std::nullopt);
}

TEST_F(RegistryTest, HivesAreSeparateTrees)
{
    Registry registry(m_file);
    registry.create_key(Hive::classes_root, "Shared").set_dword("v", 1);
    EXPECT_FALSE(registry.open_key(Hive::current_user, "Shared"));
    registry.create_key(Hive::current_user, "Shared").set_dword("v", 2);
    EXPECT_EQ(registry.open_key(Hive::classes_root, "Shared")->get_dword("v"), 1u);
    EXPECT_EQ(registry.open_key(Hive::current_user, "Shared")->get_dword("v"), 2u);
}

TEST_F(RegistryTest, NestedKeysAndSubkeyListing)
{
    Registry registry(m_file);
    Key clsid = registry.create_key(Hive::classes_root, "CLSID");
    Key control = clsid.create_subkey("{AAAA}\\Verb\\0");
    EXPECT_EQ(control.path(), "CLSID\\{AAAA}\\Verb\\0");
    EXPECT_EQ(control.hive(), Hive::classes_root);
    clsid.create_subkey("{aaaa}\\Control"); // the same {AAAA}, whatever its spelling
    clsid.create_subkey("b");
    clsid.create_subkey("C");

    EXPECT_THAT(clsid.subkeys(), ElementsAre("b", "C", "{AAAA}"));
    EXPECT_THAT(clsid.open_subkey("{AAAA}")->subkeys(), ElementsAre("Control", "Verb"));
    EXPECT_THAT(control.subkeys(), ElementsAre());
    EXPECT_TRUE(registry.open_key(Hive::classes_root, "CLSID\\{AAAA}\\Verb"));
    EXPECT_FALSE(clsid.open_subkey("{AAAA}\\Missing"));
    EXPECT_FALSE(registry.open_key(Hive::classes_root, "Missing\\CLSID"));
}

TEST_F(RegistryTest, TheEmptyPathIsTheHiveRoot)
{
    Registry registry(m_file);
    registry.create_key(Hive::current_user, "Software");
    Key root = registry.create_key(Hive::current_user, "");
    EXPECT_EQ(root.path(), "");
    EXPECT_THAT(root.subkeys(), ElementsAre("Software"));
    root.set_dword("AtRoot", 3);
    EXPECT_EQ(registry.open_key(Hive::current_user, "")->get_dword("AtRoot"), 3u);
}

TEST_F(RegistryTest, NamesCompareWithoutAsciiCase)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "Software\\Microsoft\\MediaPlayer\\Preferences");
    key.set_dword("UseVMROverlay", 1);

    auto same = registry.open_key(Hive::current_user, "SOFTWARE\\microsoft\\MEDIAPLAYER\\preferences");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->get_dword("usevmroverlay"), 1u);
    same->set_dword("USEVMROVERLAY", 2); // replaces rather than adds a second value
    EXPECT_EQ(key.get_dword("UseVMROverlay"), 2u);
    EXPECT_TRUE(key.delete_value("useVmrOverlay"));
    EXPECT_EQ(key.get_dword("UseVMROverlay"), std::nullopt);

    registry.create_key(Hive::current_user, "software\\microsoft");
    EXPECT_THAT(registry.open_key(Hive::current_user, "")->subkeys(), ElementsAre("Software"));
}

TEST_F(RegistryTest, CaseFoldingIsAsciiOnly)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "Software");
    key.set_dword("\xC3\x89t\xC3\xA9", 1); // "Été"
    EXPECT_EQ(key.get_dword("\xC3\x89T\xC3\xA9"), 1u);
    EXPECT_EQ(key.get_dword("\xC3\xA9t\xC3\xA9"), std::nullopt); // "été": É and é are different letters here
}

TEST_F(RegistryTest, DeleteValue)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "Software\\Tuvi");
    key.set_string("", "default");
    key.set_dword("Kept", 1);
    EXPECT_TRUE(key.delete_value(""));
    EXPECT_FALSE(key.delete_value(""));
    EXPECT_FALSE(key.delete_value("Never"));
    EXPECT_EQ(key.get_string(""), std::nullopt);
    EXPECT_EQ(key.get_dword("Kept"), 1u);
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelowAndNothingBeside)
{
    Registry registry(m_file);
    registry.create_key(Hive::classes_root, "CLSID\\{A}\\InprocServer32").set_string("", "a.so");
    registry.create_key(Hive::classes_root, "CLSID\\{A}\\Verb\\0").set_string("", "Properties,0,2");
    registry.create_key(Hive::classes_root, "CLSID\\{A}").set_string("", "help");
    registry.create_key(Hive::classes_root, "CLSID\\{AB}\\InprocServer32").set_string("", "ab.so");
    registry.create_key(Hive::current_user, "CLSID\\{A}").set_string("", "other hive");

    EXPECT_TRUE(registry.delete_tree(Hive::classes_root, "clsid\\{a}"));
    EXPECT_FALSE(registry.delete_tree(Hive::classes_root, "CLSID\\{A}"));
    EXPECT_THAT(registry.open_key(Hive::classes_root, "CLSID")->subkeys(), ElementsAre("{AB}"));
    EXPECT_EQ(registry.open_key(Hive::classes_root, "CLSID\\{AB}\\InprocServer32")->get_string(""), "ab.so");
    EXPECT_EQ(registry.open_key(Hive::current_user, "CLSID\\{A}")->get_string(""), "other hive");

    // A recreated key starts empty: nothing of the old tree comes back.
    Key again = registry.create_key(Hive::classes_root, "CLSID\\{A}");
    EXPECT_EQ(again.get_string(""), std::nullopt);
    EXPECT_THAT(again.subkeys(), ElementsAre());
}

TEST_F(RegistryTest, DeletingARootEmptiesItsHiveOnly)
{
    Registry registry(m_file);
    registry.create_key(Hive::current_user, "Software\\X").set_dword("v", 1);
    registry.create_key(Hive::current_user, "").set_dword("root", 1);
    registry.create_key(Hive::classes_root, "CLSID").set_dword("v", 1);

    EXPECT_TRUE(registry.delete_tree(Hive::current_user, ""));
    Key root = *registry.open_key(Hive::current_user, "");
    EXPECT_THAT(root.subkeys(), ElementsAre());
    EXPECT_EQ(root.get_dword("root"), std::nullopt);
    EXPECT_EQ(registry.open_key(Hive::classes_root, "CLSID")->get_dword("v"), 1u);
}

TEST_F(RegistryTest, AHandleToADeletedKeyReadsNothingAndRefusesWrites)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "Software\\Gone");
    key.set_dword("v", 1);
    registry.delete_tree(Hive::current_user, "Software\\Gone");

    EXPECT_EQ(key.get_dword("v"), std::nullopt);
    EXPECT_THAT(key.subkeys(), ElementsAre());
    EXPECT_FALSE(key.delete_value("v"));
    EXPECT_FALSE(key.open_subkey("x"));
    EXPECT_THAT(error_of([&] { key.set_dword("v", 2); }),
                HasSubstr("cannot write value \"v\" of HKEY_CURRENT_USER\\Software\\Gone: the key no longer exists"));
    EXPECT_THAT(error_of([&] { key.create_subkey("x"); }), HasSubstr("the key no longer exists"));
    EXPECT_FALSE(registry.open_key(Hive::current_user, "Software\\Gone"));
}

TEST_F(RegistryTest, KeyPathsWithEmptyNamesAreRefused)
{
    Registry registry(m_file);
    for (const char* path : { "a\\\\b", "\\\\a", "a\\\\", "a\\\\\\b" }) {
        EXPECT_THAT(error_of([&] { registry.create_key(Hive::current_user, path); }),
                    HasSubstr("registry key path \"" + std::string(path) + "\" is not valid"))
            << path;
        EXPECT_THAT(error_of([&] { registry.open_key(Hive::current_user, path); }), HasSubstr("is not valid"));
        EXPECT_THAT(error_of([&] { registry.delete_tree(Hive::current_user, path); }), HasSubstr("is not valid"));
    }
    Key key = registry.create_key(Hive::current_user, "a");
    EXPECT_THAT(error_of([&] { key.create_subkey("b\\\\c"); }), HasSubstr("is not valid"));
    EXPECT_THAT(error_of([&] { key.open_subkey("\\\\c"); }), HasSubstr("is not valid"));
    EXPECT_THAT(key.subkeys(), ElementsAre());
}

TEST_F(RegistryTest, OneLeadingAndTrailingBackslashAreIgnored)
{
    Registry registry(m_file);
    Key key = registry.create_key(Hive::current_user, "\\Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings\\");
    EXPECT_EQ(key.path(), "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings");
    key.set_dword("UseVMROverlay", 0);
    auto same = registry.open_key(Hive::current_user, "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->get_dword("UseVMROverlay"), 0u);
    EXPECT_EQ(registry.create_key(Hive::current_user, "Software").create_subkey("\\Tuvi\\").path(), "Software\\Tuvi");
}

TEST_F(RegistryTest, AFileThatCannotBeCreatedIsAnErrorNamingIt)
{
    std::ofstream(m_folder / "plain-file") << "not a folder";
    auto file = m_folder / "plain-file/sub/registry.db";
    std::string error = error_of([&] { Registry registry(file); });
    EXPECT_THAT(error, HasSubstr("registry " + file.string() + ": cannot create the folder"));
}

TEST_F(RegistryTest, AnythingButARegistryAtItsPathIsAnErrorNamingIt)
{
    std::filesystem::create_directories(m_file.parent_path());
    auto database_with = [&](const char* statement) {
        sqlite3* database = nullptr;
        sqlite3_open(m_file.c_str(), &database);
        sqlite3_exec(database, statement, nullptr, nullptr, nullptr);
        sqlite3_close(database);
    };
    struct Case {
        const char* what;
        std::function<void()> setup;
        const char* reason; // besides "cannot open"
        bool recoverable;   // the message says how to move the file away
    };
    const Case cases[] = {
        { "garbage bytes", [&] { std::ofstream(m_file, std::ios::binary) << std::string(4096, '\x5A'); },
            "not a database", true },
        { "a damaged database header",
            [&] { std::ofstream(m_file, std::ios::binary) << "SQLite format 3" << '\0' << std::string(4080, '\xFF'); },
            "", true },
        { "another program's database", [&] { database_with("CREATE TABLE songs (title TEXT)"); }, "", true },
        { "a table of our name but not our columns", [&] { database_with("CREATE TABLE keys (title TEXT)"); }, "",
            true },
        { "a folder", [&] { std::filesystem::create_directories(m_file); }, "", false },
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_file);
        c.setup();
        std::string error = error_of([&] { Registry registry(m_file); });
        EXPECT_THAT(error, HasSubstr("registry " + m_file.string() + ": cannot open: ")) << c.what;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.what;
        if (c.recoverable) {
            EXPECT_THAT(error, HasSubstr("move it away (mv " + m_file.string() + " " + m_file.string() + ".broken)"))
                << c.what;
            EXPECT_THAT(error, HasSubstr("register the controls again (tuvi register LIB...)")) << c.what;
        }
    }
    std::filesystem::remove_all(m_file);
    Registry(m_file).create_key(Hive::current_user, "Software").set_dword("v", 1);
}

TEST_F(RegistryTest, AFileFromANewerVersionIsNotTouched)
{
    Registry(m_file).create_key(Hive::current_user, "Software").set_dword("v", 1);
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);

    EXPECT_THAT(error_of([&] { Registry registry(m_file); }),
                HasSubstr("cannot open: the file was written by a newer version of this program"));
}
