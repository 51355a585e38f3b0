/*
 * Runs tuvi's describe verb in-process against a test control library, each case under a fresh
 * temporary registry, and compares the listing it prints: the class, its interface's numbered
 * properties and methods with their types, and its event interface. Given a library path, describe
 * prints that listing plus a library line and registers nothing. Given a ProgID, it needs a
 * register run first and prints no library line. Failures exit with 1 and name their cause, while
 * a missing argument is a usage error that exits with 2.
 */
#include "tests/host/tuvi_in_process.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/platform/com/test_control_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::test;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const std::string k_library = TEST_CONTROL_LIBRARY;

std::string expected_description()
{
    // The identifiers come from the test interface's own to_string, so the expected text follows
    // the library's GUIDs; it stops before the library line, which only a path argument adds.
    return "TuviTest.TestControl\n"
           "  class     TestControl "
        + CLSID_TestControl.to_string()
        + "\n"
          "  interface ITestControl "
        + IID_ITestControl.to_string()
        + "\n"
          "    15      property  Count: long (read, write)\n"
          "    16      property  Title: BSTR (read, write)\n"
          "    17      property  Speed: float (read, write)\n"
          "    18      property  Version: long (read)\n"
          "    19      method    Move(Distance: long, Speed: float)\n"
          "    20      method    Fail()\n"
          "    21      method    Ask(Question: BSTR, Answer: BSTR)\n"
          "    22      property  LastAnswer: BSTR (read)\n"
          "    23      property  SetterLog: BSTR (read)\n"
          "  events    ITestControlEvents "
        + DIID_ITestControlEvents.to_string()
        + "\n"
          "    1       event     Asked(Question: BSTR*, Answer: BSTR*)\n";
}

}

TEST(DescribeVerb, PrintsALibrarysClassesWithoutRegisteringThem)
{
    // A fresh temporary registry makes the ProgID start out unregistered.
    TempRegistry::use();
    Outcome described = run_tuvi_in_process({ "describe", k_library });
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_EQ(described.out, expected_description() + "  library   " + k_library + "\n");

    // After the describe by path, the ProgID still cannot be created, which shows that describe
    // registered nothing.
    Outcome unregistered = run_tuvi_in_process({ "describe", "TuviTest.TestControl" });
    EXPECT_EQ(unregistered.status, 1);
    EXPECT_THAT(unregistered.err, HasSubstr("TuviTest.TestControl cannot be created: ProgID \"TuviTest.TestControl\" is not registered"));
}

TEST(DescribeVerb, PrintsARegisteredClassByItsProgId)
{
    TempRegistry::use();
    // The class must be registered before it can be described by ProgID.
    ASSERT_EQ(run_tuvi_in_process({ "register", k_library }).status, 0);
    Outcome described = run_tuvi_in_process({ "describe", "TuviTest.TestControl" });
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_EQ(described.out, expected_description());
}

TEST(DescribeVerb, FailsClearlyOnWhatIsNoControlLibrary)
{
    TempRegistry::use();
    const std::string base_library = NOT_A_SERVER_LIBRARY;
    // A library that loads but is no control library fails with status 1 and prints nothing on
    // standard output.
    Outcome not_control = run_tuvi_in_process({ "describe", base_library });
    EXPECT_EQ(not_control.status, 1);
    EXPECT_THAT(not_control.out, IsEmpty());
    EXPECT_THAT(not_control.err, HasSubstr(base_library + " is not a control library"));

    Outcome missing = run_tuvi_in_process({ "describe", "/nonexistent/Missing.so" });
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot load /nonexistent/Missing.so"));

    // A missing argument exits with 2, unlike the failures above, which exit with 1.
    Outcome nothing = run_tuvi_in_process({ "describe" });
    EXPECT_EQ(nothing.status, 2);
    EXPECT_THAT(nothing.err, HasSubstr("LIB|PROGID is required"));
}
