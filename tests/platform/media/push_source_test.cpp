#include "platform/media/push_source.h"

#include "platform/media/filter_graph.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/media_test_filters.h"

#include <gtest/gtest.h>

namespace tuvi::media {
namespace {

// Ten frames a buffer of 16-bit stereo, into a sink that records every sample.
class PushSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::TempRegistry::use();
        graph->AddFilter(source.get(), u"Source");
        graph->AddFilter(sink.get(), u"Sink");
    }

    void connect() { ASSERT_EQ(graph->ConnectDirect(source->pin(), sink->pin(), nullptr), com::S_OK); }

    static std::vector<std::uint8_t> frames(int count)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        return bytes;
    }

    com::ComPtr<FilterGraph> graph = com::make<FilterGraph>();
    com::ComPtr<PushSource> source = com::make<PushSource>(2, 1000, 16, 10);
    com::ComPtr<test::SampleSink> sink = test::make_filter<test::SampleSink>();
};

TEST_F(PushSourceTest, CutsWhatIsPushedIntoTimedBuffersOfWholeFrames)
{
    connect();
    ASSERT_EQ(graph->Run(), com::S_OK);
    std::vector<std::uint8_t> pushed = frames(25);
    pushed.push_back(0xEE);
    ASSERT_EQ(source->push(pushed, 5'000'000), com::S_OK);

    const std::vector<test::ReceivedSample> received = sink->samples();
    ASSERT_EQ(received.size(), 3u);
    const REFERENCE_TIME ten_frames = 10 * 10'000'000 / 1000;
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].start, 5'000'000 + static_cast<REFERENCE_TIME>(i) * ten_frames) << i;
        EXPECT_TRUE(received[i].sync_point);
    }
    EXPECT_EQ(received[2].stop - received[2].start, ten_frames / 2);
    pushed.pop_back();
    EXPECT_EQ(sink->bytes(), pushed) << "in order, and the partial frame at the end dropped";

    EXPECT_EQ(source->end_of_stream(), com::S_OK);
    EXPECT_EQ(sink->ends(), 1);
}

TEST_F(PushSourceTest, RefusesToPushUnconnectedOrStopped)
{
    EXPECT_EQ(source->push(frames(1), 0), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(source->flush(), VFW_E_NOT_CONNECTED);
    connect();
    EXPECT_EQ(source->push(frames(1), 0), VFW_E_WRONG_STATE);
    EXPECT_TRUE(sink->samples().empty());
}

}
}
