#include "TuviMediaPlayer/decoding_source.h"

#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/temp_folder.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvi::mediaplayer {
namespace {

int64_t elapsed_ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

bool opened(DecodingSource& source)
{
    source.wait_for([&] { return source.phase() != MediaSource::Phase::Opening; }, 10000);
    return source.phase() == MediaSource::Phase::Open;
}

// Thirty seconds of pictures with one second of sound: once the sound has run out, decoding ahead
// is still bounded by the pictures' limit.
TEST(DecodingSourceTest, DecodesAheadNoFurtherThanTheQueueHoldsWhenTheSoundRunsOut)
{
    test::TempFolder folder;
    std::string command = std::string(TUVI_FFMPEG_COMMAND) + " -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25"
        + " -f lavfi -i sine=duration=1 -c:v mpeg4 -g 25 -c:a aac '" + (folder / "short-sound.mp4").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QueueLimits limits { .pictures = 20, .picture_bytes = size_t(64) << 20, .sound_ms = 10000 };
    DecodingSource source(locate_media((folder / "short-sound.mp4").string()), {}, limits);
    ASSERT_TRUE(opened(source)) << source.failure_text();
    source.wait_for([&] { return source.buffered().full; }, 10000);
    Buffered buffered = source.buffered();
    EXPECT_TRUE(buffered.full);
    EXPECT_FALSE(buffered.ended);
    EXPECT_LT(buffered.last_picture_ms, 1000) << "20 pictures of 25 a second, and not one more than a packet gives";
    EXPECT_LE(buffered.sound_until_ms, 1100);

    auto picture = source.take_picture_due(500);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->time_ms, 480);
    source.wait_for([&] { return source.buffered().last_picture_ms >= 1000; }, 10000);
    EXPECT_GE(source.buffered().last_picture_ms, 1000) << "taking makes room, and decoding goes on";
}

TEST(DecodingSourceTest, ASeekDropsWhatWasDecodedAndGoesOnFromTheTarget)
{
    test::TempFolder folder;
    test::make_test_media(folder / "lecture.mp4", 4);
    DecodingSource source(locate_media((folder / "lecture.mp4").string()));
    ASSERT_TRUE(opened(source));
    source.seek(2500);
    source.wait_for([&] { return source.buffered().last_picture_ms >= 2500; }, 10000);
    auto picture = source.take_picture_due(2500);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->time_ms, 2500);
}

// A server that takes the connection and never answers: opening gives up at its deadline, and
// closing while it waits does not wait for it.
TEST(DecodingSourceTest, AServerThatNeverAnswersIsGivenUpAtTheDeadlineOrWhenClosed)
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    MediaLocation silent = locate_media("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/lecture.mp4");

    auto start = std::chrono::steady_clock::now();
    DecodingSource timed(silent, { .open = std::chrono::milliseconds(700) });
    EXPECT_FALSE(opened(timed));
    EXPECT_NE(timed.failure_text().find("no answer in time"), std::string::npos) << timed.failure_text();
    EXPECT_LT(elapsed_ms(start), 5000);

    auto closing = std::make_unique<DecodingSource>(silent);
    start = std::chrono::steady_clock::now();
    closing.reset();
    EXPECT_LT(elapsed_ms(start), 1000) << "closing cancels the open in flight";
    ::close(listener);
}

}
}
