#include "platform/registry/registry.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tuvi::test::TempFolder;

using tuvi::registry::Hive;
using tuvi::registry::Registry;

namespace {

constexpr int k_values_per_writer = 300;

// The child's whole life: open the file on its own, write its values one call at a time (each one
// transaction that competes with the other writer) and report success through the exit status.
[[noreturn]] void write_values(const std::filesystem::path& file, int writer)
{
    int status = 0;
    try {
        Registry registry(file);
        for (int i = 0; i < k_values_per_writer; ++i) {
            auto key = registry.create_key(Hive::current_user, "Software\\Shared\\Writer" + std::to_string(writer));
            key.set_dword("v" + std::to_string(i), static_cast<uint32_t>(writer * 100000 + i));
            registry.create_key(Hive::current_user, "Software\\Shared").set_dword("last" + std::to_string(writer), i);
        }
    } catch (const std::exception& error) {
        fprintf(stderr, "writer %d: %s\n", writer, error.what());
        status = 1;
    }
    _exit(status);
}

}

// Neither child finds the file made: they also race to create it and switch it to its journal mode.
TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing)
{
    TempFolder folder;
    auto file = folder / "registry.db";
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            write_values(file, writer);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    Registry registry(file);
    auto shared = registry.open_key(Hive::current_user, "Software\\Shared");
    ASSERT_TRUE(shared);
    for (int writer = 1; writer <= 2; ++writer) {
        EXPECT_EQ(shared->get_dword("last" + std::to_string(writer)), k_values_per_writer - 1u);
        auto key = shared->open_subkey("Writer" + std::to_string(writer));
        ASSERT_TRUE(key);
        for (int i = 0; i < k_values_per_writer; ++i)
            EXPECT_EQ(key->get_dword("v" + std::to_string(i)), static_cast<uint32_t>(writer * 100000 + i)) << i;
    }
}
