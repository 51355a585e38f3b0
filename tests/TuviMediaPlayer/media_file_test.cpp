/*
 * Tests MediaFile on two-second media generated once into a suite-wide temporary folder and on
 * files from the fuzzer corpus. The tests check a full decode with picture times, seeking back to
 * a key frame, a transport stream cut in half, refusals whose message names the file, and sound
 * whose shape changes mid-stream. Each test opens the file through locate_media and hands the
 * fixture's InterruptDeadline to the MediaFile. decode_all calls decode_next until it returns
 * false, collecting everything into one Decoded.
 */
#include "TuviMediaPlayer/media_file.h"

#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_name.h"

#include "platform/base/error.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tuvi::mediaplayer {
namespace {

struct Decoded {
    std::vector<VideoFrame> pictures;
    std::vector<AudioChunk> sound;
    // The samples are interleaved over the channels, so this count divided by the channel count
    // gives frames per channel.
    size_t sample_count() const
    {
        size_t count = 0;
        for (const auto& chunk : sound)
            count += chunk.samples.size();
        return count;
    }
};

Decoded decode_all(MediaFile& media)
{
    Decoded decoded;
    // decode_next appends to both vectors and returns false at the end, so the loop body stays
    // empty.
    while (media.decode_next(decoded.pictures, decoded.sound)) {
    }
    return decoded;
}

class MediaFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created once for the whole suite and deleted in TearDownTestSuite; a raw static pointer
        // lets it outlive each fixture object.
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mp4", 2);
        test::make_test_media(*s_folder / "stream.ts", 2);
    }
    static void TearDownTestSuite() { delete s_folder; }
    static std::filesystem::path lecture() { return *s_folder / "lecture.mp4"; }
    MediaLocation located(const std::filesystem::path& file) { return locate_media(file.string()); }

    InterruptDeadline interrupt;

    static test::TempFolder* s_folder;
};

test::TempFolder* MediaFileTest::s_folder = nullptr;

TEST_F(MediaFileTest, DecodesEveryPictureAndTheSoundWithTheirTimes)
{
    MediaFile media(located(lecture()), interrupt);
    EXPECT_NEAR(media.duration_ms(), 2000, 100);
    ASSERT_TRUE(media.has_video() && media.has_audio());
    EXPECT_EQ(media.audio_format().sample_rate, 44100);
    EXPECT_EQ(media.audio_format().channels, 2);

    Decoded decoded = decode_all(media);
    EXPECT_TRUE(media.error_text().empty()) << media.error_text();
    // Pictures 100 ms apart over two seconds make 20, each 160 x 120 with 3 bytes per pixel.
    ASSERT_EQ(decoded.pictures.size(), 20u);
    for (size_t i = 0; i < decoded.pictures.size(); ++i) {
        const VideoFrame& picture = decoded.pictures[i];
        EXPECT_EQ(picture.time_ms, static_cast<int64_t>(i) * 100);
        ASSERT_EQ(picture.rgb.size(), 160u * 120u * 3u);
    }
    // Two channels, so about 2 s x 44100 frames, within 5% (2205 frames).
    EXPECT_NEAR(static_cast<double>(decoded.sample_count()) / 2, 2 * 44100.0, 44100 * 0.05);
    EXPECT_FALSE(media.decode_next(decoded.pictures, decoded.sound)) << "the end stays the end";
}

TEST_F(MediaFileTest, SeekGoesBackToTheKeyFrameAtOrBeforeTheTime)
{
    MediaFile media(located(lecture()), interrupt);
    decode_all(media);
    media.seek(1500);
    Decoded decoded;
    // The call may return false yet still have appended a picture, so either outcome passes.
    ASSERT_TRUE(media.decode_next(decoded.pictures, decoded.sound) || !decoded.pictures.empty());
    while (decoded.pictures.empty() && media.decode_next(decoded.pictures, decoded.sound)) {
    }
    ASSERT_FALSE(decoded.pictures.empty());
    // Pictures are 100 ms apart and a key frame comes every 10, so 1500 ms lands on the key frame
    // at 1000.
    EXPECT_EQ(decoded.pictures.front().time_ms, 1000) << "key frames every 10 pictures";
}

TEST_F(MediaFileTest, ATruncatedFileEndsAtItsLastGoodFrame)
{
    std::ifstream whole(*s_folder / "stream.ts", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    test::TempFolder folder;
    // Only the first half of the bytes is kept; the decode must yield more than 3 but fewer than
    // 20 pictures, with strictly increasing times.
    auto truncated = folder.write("truncated.ts", bytes.substr(0, bytes.size() / 2));
    MediaFile media(located(truncated), interrupt);
    Decoded decoded = decode_all(media);
    EXPECT_GT(decoded.pictures.size(), 3u);
    EXPECT_LT(decoded.pictures.size(), 20u);
    for (size_t i = 1; i < decoded.pictures.size(); ++i)
        EXPECT_GT(decoded.pictures[i].time_ms, decoded.pictures[i - 1].time_ms);
}

// The damaged WebM (found by the fuzzer) asks its decoder for something the decoder refuses only
// once it has been made: what the half-made decoder holds is freed (the sanitizer build reports a
// leak otherwise).
TEST_F(MediaFileTest, RefusesWhatItCannotPlayNamingTheFile)
{
    test::TempFolder folder;
    auto text = folder.write("notes.mp4", "these are lecture notes, not a video\n");
    auto refused = std::filesystem::path(MEDIA_FUZZ_CORPUS) / "decoder-refuses.webm";
    // A file that does not exist, a text file with a media extension, and the damaged WebM: every
    // message must contain the file's name.
    for (const auto& file : { folder / "missing.mp4", text, refused }) {
        std::string message = test::error_of([&] { MediaFile media(located(file), interrupt); });
        EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
    }
}

// A transport stream (found by the fuzzer) whose sound changes its sample format and channels
// between frames: each frame is converted from its own shape, into the one the stream started
// with, and decoding runs to the end.
TEST_F(MediaFileTest, SoundThatChangesItsShapeMidStreamKeepsTheFormatItStartedWith)
{
    MediaFile media(located(std::filesystem::path(MEDIA_FUZZ_CORPUS) / "sound-shape-changes.ts"), interrupt);
    const AudioFormat format = media.audio_format();
    Decoded decoded = decode_all(media);
    EXPECT_EQ(media.audio_format().channels, format.channels);
    for (const AudioChunk& chunk : decoded.sound)
        EXPECT_EQ(chunk.samples.size() % format.channels, 0u);
}

}
}
