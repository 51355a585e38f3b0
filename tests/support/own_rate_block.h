#pragma once

// Gives the calling test a rate block of its own: $TUVI_RATE_BLOCK names a block no other test
// (or user program) uses, fresh for every call, and child processes inherit the name. Tests of the
// speed filter start from FilterTest, which also gives them a registry of their own.

#include "tests/platform/com/temp_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tuvi::test {

inline std::string use_own_rate_block()
{
    static int count = 0;
    const std::string name = "tuvi-test-rate-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    setenv("TUVI_RATE_BLOCK", name.c_str(), 1);
    return name;
}

class FilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        TempRegistry::use();
        use_own_rate_block();
    }
};

}
