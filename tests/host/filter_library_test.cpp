/*
 * Runs the tuvi program as a child process on the speed filter library, each test under a fresh
 * temporary registry. Register is checked both by the line it prints and by the registry itself:
 * the class key, its InprocServer32 path and threading model, and a filter mapper entry with its
 * merit and two pins. Unregister must then print its line and remove both the class key and the
 * mapper entry. About prints the library's version resource, and its failures for a library
 * without one, a file cut short and a missing file are checked by their error text.
 */
#include "platform/media/filter_mapper.h"
#include "platform/registry/registry.h"
#include "speedfilter/speed_filter.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/control_library.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

using tuvi::test::class_value;
using tuvi::test::run_program;

namespace {

// The path is normalised because the tests compare it as text with what tuvi prints and writes
// under InprocServer32.
const std::string k_library = std::filesystem::path(VELOTUNE_LIBRARY).lexically_normal().string();
const std::string k_class_key = "CLSID\\" + tuvi::speedfilter::CLSID_Velotune.to_string();

class FilterLibraryTest : public testing::Test {
protected:
    // Each test gets its own temporary registry, so a registration left by one test cannot reach
    // the next.
    void SetUp() override { tuvi::test::TempRegistry::use(); }

    // Runs the program as a separate process with the verb and library as its two arguments and
    // returns its status and output.
    static tuvi::test::ProgramRun tuvi_verb(const std::string& verb, const std::string& library)
    {
        return run_program(TUVI_PROGRAM, { verb, library });
    }
};

}

TEST_F(FilterLibraryTest, RegisterAndUnregisterWriteAndRemoveTheClassAndTheMapperEntries)
{
    const auto registered = tuvi_verb("register", k_library);
    ASSERT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out, "registered Velotune {2084189C-B81E-4341-B6B8-2DD2BC8207FF} in " + k_library + "\n");
    EXPECT_EQ(class_value(k_class_key), "Velotune");
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32"), k_library);
    EXPECT_EQ(class_value(k_class_key + "\\InprocServer32", "ThreadingModel"), "Both");
    // The mapper entry is looked up through the user registry, the same one that tuvi's register
    // wrote into.
    const auto entry = tuvi::media::FilterMapper(tuvi::registry::Registry::user()).find(tuvi::speedfilter::CLSID_Velotune);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->dwMerit, 0x00800001u);
    EXPECT_EQ(entry->lpPin.size(), 2u);

    const auto unregistered = tuvi_verb("unregister", k_library);
    ASSERT_EQ(unregistered.status, 0) << unregistered.err;
    EXPECT_EQ(unregistered.out, "unregistered Velotune {2084189C-B81E-4341-B6B8-2DD2BC8207FF} in " + k_library + "\n");
    // Once the key has been removed, class_value gives an empty result.
    EXPECT_FALSE(class_value(k_class_key));
    EXPECT_FALSE(tuvi::media::FilterMapper(tuvi::registry::Registry::user()).find(tuvi::speedfilter::CLSID_Velotune));
}

TEST_F(FilterLibraryTest, AboutShowsTheVersionInformationTheLibraryCarries)
{
    const auto about = tuvi_verb("about", k_library);
    ASSERT_EQ(about.status, 0) << about.err;
    EXPECT_EQ(about.out, k_library + "\n"
                                     "  LANGUAGE: 1042\n"
                                     "  FILEVERSION: 2.0.0.1\n"
                                     "  PRODUCTVERSION: 2.0.0.1\n"
                                     "  FileVersion: 2, 0, 0, 1\n"
                                     "  ProductVersion: 2, 0, 0, 1\n"
                                     "  FileDescription: Velotune Filter\n"
                                     "  ProductName: Velotune Filter\n"
                                     "  InternalName: Velotune.ax\n"
                                     "  OriginalFilename: Velotune.ax\n"
                                     "  OLESelfRegister: AM20\n"
                                     "  ActiveMovie: Filter dll\n");

    // A library that carries no version resource fails with status 1.
    const auto none = tuvi_verb("about", NOT_A_FILTER_LIBRARY);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("carries no version information"), std::string::npos) << none.err;
    tuvi::test::TempFolder folder;
    // A file holding only the three bytes "ELF" is too short to read, so it is reported as cut
    // short or damaged.
    const auto text = tuvi_verb("about", folder.write("short.ax", "ELF").string());
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("is cut short or damaged"), std::string::npos) << text.err;
    const auto missing = tuvi_verb("about", (folder / "missing.ax").string());
    // For a missing file only the message is checked, not the status.
    EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos) << missing.err;
}
