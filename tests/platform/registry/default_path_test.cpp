#include "platform/registry/registry.h"

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using tuvi::test::TempFolder;

using tuvi::registry::Hive;
using tuvi::registry::Registry;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
public:
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

}

TEST(RegistryDefaultPath, FollowsTheEnvironment)
{
    struct Case {
        std::optional<std::string> tuvi_registry, xdg_config_home, home;
        std::string expected;
    };
    const Case cases[] = {
        { "/r/reg.db", "/x", "/h", "/r/reg.db" },
        { "", "/x", "/h", "/x/tuvi/registry.db" },
        { std::nullopt, "/x", "/h", "/x/tuvi/registry.db" },
        { std::nullopt, "", "/h", "/h/.config/tuvi/registry.db" },
        { std::nullopt, "relative/config", "/h", "/h/.config/tuvi/registry.db" },
        { std::nullopt, std::nullopt, "/h", "/h/.config/tuvi/registry.db" },
    };
    for (const auto& c : cases) {
        Environment environment;
        environment.set("TUVI_REGISTRY", c.tuvi_registry);
        environment.set("XDG_CONFIG_HOME", c.xdg_config_home);
        environment.set("HOME", c.home);
        EXPECT_EQ(Registry::default_path(), c.expected) << c.expected;
    }
}

TEST(RegistryDefaultPath, WithoutHomeTheUserDatabaseNamesTheHomeFolder)
{
    Environment environment;
    environment.set("TUVI_REGISTRY", std::nullopt);
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    environment.set("HOME", std::nullopt);
    auto path = Registry::default_path();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(path.string().ends_with("/.config/tuvi/registry.db")) << path;
}

TEST(RegistryUser, OpensTheEnvironmentsFileOnceWithItsFolders)
{
    TempFolder folder;
    Environment environment;
    environment.set("XDG_CONFIG_HOME", folder.path().string());
    environment.set("TUVI_REGISTRY", std::nullopt);

    Registry& user = Registry::user();
    EXPECT_EQ(&Registry::user(), &user);
    user.create_key(Hive::current_user, "Software").set_dword("v", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "tuvi/registry.db"));
    EXPECT_EQ(Registry(folder / "tuvi/registry.db").open_key(Hive::current_user, "Software")->get_dword("v"), 1u);
}
