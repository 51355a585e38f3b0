#pragma once

// Velotune.ax registered in the test's registry (tests/platform/com/temp_registry.h) for as long as
// the object lives, by the library's own exports as tuvi register calls them.

#include "tests/support/control_library.h"

#include <gtest/gtest.h>

namespace tuvi::test {

class RegisteredVelotune {
public:
    explicit RegisteredVelotune(const char* path)
        : m_library(path)
    {
        EXPECT_NE(m_library.handle, nullptr) << dlerror();
        EXPECT_EQ(call("DllRegisterServer"), 0);
    }
    ~RegisteredVelotune() { unregister(); }

    // Takes the registration away before the end.
    void unregister()
    {
        if (m_registered) {
            EXPECT_EQ(call("DllUnregisterServer"), 0);
        }
        m_registered = false;
    }

private:
    int call(const char* name) const
    {
        auto entry = m_library.find<std::int32_t (*)()>(name);
        return entry ? entry() : -1;
    }

    ControlLibrary m_library;
    bool m_registered { true };
};

}
