#include "TuviMediaPlayer/audio_device.h"

#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/support/temp_folder.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "platform/base/error.h"
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tuvi::mediaplayer {
namespace {

// SDL's disk driver writes what it plays to a file, with no delay between buffers, so the test
// hears the device as fast as SDL's audio thread runs.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::play_sound_into(folder / "played.raw");
    }

    std::vector<int16_t> played()
    {
        std::ifstream file(folder / "played.raw", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    static void play_out(AudioDevice& device)
    {
        device.set_playing(true);
        for (int wait = 0; wait < 5000 && device.queued_ms() > 0; ++wait)
            SDL_Delay(1);
    }

    test::TempFolder folder;
};

TEST_F(AudioDeviceTest, PlaysWhatIsQueuedInOrderAtTheGain)
{
    std::vector<int16_t> ramp(4410 * 2);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i * 7 - 30000);
    {
        auto device = AudioDevice::open({ 44100, 2 });
        EXPECT_EQ(device->driver(), "disk");
        device->queue(ramp);
        EXPECT_EQ(device->queued_ms(), 100);
        device->set_gain(0.5);
        device->queue(std::span(ramp).first(4));
        play_out(*device);
    }
    // A paused device plays silence, so the sound starts after some zeros.
    std::vector<int16_t> samples = played();
    auto start = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(samples.end() - start, static_cast<ptrdiff_t>(ramp.size() + 4));
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), start));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(start[ramp.size() + i], std::lround(ramp[i] * 0.5));
}

TEST_F(AudioDeviceTest, RefusesFormatsItCannotPlay)
{
    for (AudioFormat format : { AudioFormat { 44100, 0 }, AudioFormat { 44100, 3 }, AudioFormat { 0, 2 } })
        EXPECT_THROW(AudioDevice::open(format), base::Error);
}

}
}
