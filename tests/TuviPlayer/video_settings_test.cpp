// The media player's video setting, seen to before each navigation of the player page; and the
// usage count.

#include "tests/TuviPlayer/player_bench.h"

#include "platform/registry/registry.h"

#include <gmock/gmock.h>

using namespace tuvi;
using namespace tuvi::test;
using registry::Hive;
using registry::Registry;

namespace {

constexpr const char* k_key = "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings";

class VideoSettings : public PlayerTest {
protected:
    VideoSettings() { Registry::user().delete_tree(Hive::current_user, k_key); }

    std::optional<uint32_t> overlay()
    {
        std::optional<registry::Key> key = Registry::user().open_key(Hive::current_user, k_key);
        return key ? key->get_dword("UseVMROverlay") : std::nullopt;
    }
};

}

TEST_F(VideoSettings, ANavigationWithWmpKeepsTheValueOrWritesZero)
{
    controller().WriteFileName("lecture.wmv");
    controller().WPlayerBeforeNavigate2(u"file:///player.html");
    EXPECT_EQ(overlay(), 0u) << "absent before: 0 after";

    Registry::user().create_key(Hive::current_user, k_key).set_dword("UseVMROverlay", 1);
    controller().WPlayerBeforeNavigate2(u"file:///player.html");
    EXPECT_EQ(overlay(), 1u);

    Registry::user().create_key(Hive::current_user, k_key).set_string("UseVMROverlay", "yes");
    controller().WPlayerBeforeNavigate2(u"file:///player.html");
    EXPECT_EQ(overlay(), 0u) << "not an integer: 0";
}

TEST_F(VideoSettings, TheStreamingPlayerLeavesTheRegistryAlone)
{
    controller().WriteFileName("kpl://10.0.0.5/4711:8000");
    controller().WPlayerBeforeNavigate2(u"file:///player.html");
    EXPECT_FALSE(Registry::user().open_key(Hive::current_user, k_key));
}

TEST_F(VideoSettings, PlayingTimeIsCountedInStepsOfTwoSeconds)
{
    controller().WriteFileName("lecture.wmv");
    connect_page();
    controller().SetPlayStateValue(2);
    m_clock.advance(5000);
    controller().SetPlayStateValue(3);
    m_clock.advance(5000);
    EXPECT_EQ(model().use_time(), 4);
}
