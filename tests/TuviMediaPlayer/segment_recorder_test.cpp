// Segment recording off the UI thread: MP3 files of a segment's sound and MP4 copies of its video,
// checked by reading them back with ffmpeg and ffprobe; files that appear only whole, and never
// over another; keys that cannot name a file.

#include "TuviMediaPlayer/recording_files.h"
#include "TuviMediaPlayer/segment_output.h"
#include "TuviMediaPlayer/segment_recorder.h"
#include "platform/base/error.h"
#include "platform/loop/loop.h"
#include "tests/TuviMediaPlayer/range_server.h"
#include "tests/TuviMediaPlayer/recording_media.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The test's environment is handed to the spawned recorder through posix_spawn below.
extern char** environ;

namespace tuvi::mediaplayer {
namespace {

using testing::HasSubstr;

// An MP3 frame is 1152 samples (26 ms); the length may differ by less than two of them.
constexpr int64_t k_length_tolerance_ms = 50;
// The pitch that tone_pitch_hz measures may stray this far from k_recording_tone_hz.
constexpr double k_pitch_tolerance_hz = 10;

// Lists every entry directly inside the folder, files and subfolders alike, without descending.
// The tests use an empty list to show that nothing was left behind.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// The lecture is made once in SetUpTestSuite and read by every test. Each test gets its own
// TempFolder for what it records.
class SegmentRecorderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This is a static pointer because suite setup is static; TearDownTestSuite deletes it.
        s_media = new test::TempFolder;
        test::make_counting_media(*s_media / "lecture.mp4", 8);
    }
    static void TearDownTestSuite() { delete s_media; }

    static std::string lecture() { return (*s_media / "lecture.mp4").string(); }

    // Records into folder/recordings with a cancel flag that is never set. The stem defaults to
    // KEY, so a sound recording lands at recordings/KEY.mp3.
    SegmentOutcome record(RecordKind kind, int64_t start_ms, int64_t stop_ms, const std::string& stem = "KEY")
    {
        std::atomic<bool> cancelled { false };
        return record_segment({ lecture(), kind, { start_ms, stop_ms }, folder / "recordings", stem }, cancelled);
    }

    static test::TempFolder* s_media;
    test::TempFolder folder;
};

test::TempFolder* SegmentRecorderTest::s_media = nullptr;

TEST_F(SegmentRecorderTest, AnMp3HoldsTheSegmentsSoundAtItsLengthAndPitch)
{
    struct Case {
        int64_t start_ms, stop_ms;
    };
    // The cases are a segment from the start, one starting and ending mid-second, and one ending
    // at 8000 ms, the end of the eight-second lecture.
    for (Case segment : { Case { 0, 3000 }, Case { 1500, 4250 }, Case { 6300, 8000 } }) {
        SegmentOutcome outcome = record(RecordKind::Sound, segment.start_ms, segment.stop_ms);
        ASSERT_EQ(outcome.error, "") << segment.start_ms;
        EXPECT_EQ(outcome.file, folder / "recordings" / "KEY.mp3");
        std::vector<int16_t> sound = test::decoded_sound(outcome.file);
        EXPECT_NEAR(test::sound_length_ms(sound), segment.stop_ms - segment.start_ms, k_length_tolerance_ms)
            << segment.start_ms;
        EXPECT_NEAR(test::tone_pitch_hz(sound), test::k_recording_tone_hz, k_pitch_tolerance_hz) << segment.start_ms;
        // The file is removed so that the next case gets KEY.mp3 again rather than a second name,
        // as the test below shows.
        std::filesystem::remove(outcome.file);
    }
}

TEST_F(SegmentRecorderTest, AVideoBeginsAtTheKeyFrameBeforeTheStartAndEndsAtTheStop)
{
    // A key frame every second: the start at 2.5 s takes the file back to the picture of 2 s.
    SegmentOutcome outcome = record(RecordKind::Video, 2500, 5500);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.file.extension(), ".mp4");
    test::ProgramRun probed = test::probe(outcome.file);
    EXPECT_EQ(probed.status, 0);
    EXPECT_EQ(probed.err, "") << "ffprobe reads it without a complaint";
    // ffprobe prints one line per stream kind, so this means exactly one video stream and one
    // audio stream.
    EXPECT_EQ(probed.out, "video\naudio\n") << "the picture and the sound, copied";
    std::vector<int> seconds = test::picture_seconds(outcome.file);
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(seconds.front(), 2) << "within one key-frame interval before the start";
    EXPECT_EQ(seconds.back(), 5) << "the last picture before the stop";
    // From 2.0 s to 5.4 s at ten pictures a second is 35 pictures.
    EXPECT_EQ(seconds.size(), 35u) << "every picture from 2.0 s to 5.4 s, none decoded again or dropped";
    std::vector<int16_t> sound = test::decoded_sound(outcome.file);
    // The sound runs from the key frame at 2 s to the stop at 5.5 s, which is 3500 ms, not the
    // 3000 ms asked for. The tolerance is doubled.
    EXPECT_NEAR(test::sound_length_ms(sound), 3500, 2 * k_length_tolerance_ms);
    EXPECT_NEAR(test::tone_pitch_hz(sound), test::k_recording_tone_hz, k_pitch_tolerance_hz);
}

// The lecture streamed over HTTP from the loopback, as a streaming player reads it: the recorder
// opens the same URL again and seeks in it by ranges.
TEST_F(SegmentRecorderTest, AStreamedLectureIsRecordedLikeALocalFile)
{
    // The sound and video recordings use the stems S and V, so their files in the same folder
    // cannot collide.
    test::RangeServer server(lecture());
    std::atomic<bool> cancelled { false };
    SegmentOutcome sound = record_segment({ server.url(), RecordKind::Sound, { 1500, 4250 }, folder.path(), "S" }, cancelled);
    ASSERT_EQ(sound.error, "");
    std::vector<int16_t> samples = test::decoded_sound(sound.file);
    EXPECT_NEAR(test::sound_length_ms(samples), 2750, k_length_tolerance_ms);
    EXPECT_NEAR(test::tone_pitch_hz(samples), test::k_recording_tone_hz, k_pitch_tolerance_hz);

    SegmentOutcome video = record_segment({ server.url(), RecordKind::Video, { 2500, 5500 }, folder.path(), "V" }, cancelled);
    ASSERT_EQ(video.error, "");
    std::vector<int> seconds = test::picture_seconds(video.file);
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(seconds.front(), 2);
    EXPECT_EQ(seconds.back(), 5);
}

TEST_F(SegmentRecorderTest, ANameAlreadyTakenIsNeverReplaced)
{
    // An existing KEY.mp3 pushes the recording to "KEY (2).mp3", and the existing file's contents
    // must stay as written.
    folder.write("recordings/KEY.mp3", "the learner's own");
    SegmentOutcome outcome = record(RecordKind::Sound, 0, 1000);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.file, folder / "recordings" / "KEY (2).mp3");
    EXPECT_EQ(test::file_text(folder / "recordings" / "KEY.mp3"), "the learner's own");
}

TEST_F(SegmentRecorderTest, ACancelledRecordingLeavesNoFile)
{
    // With the flag set before the call, record_segment throws SegmentCancelled instead of
    // returning an outcome. The output folder must stay empty.
    std::atomic<bool> cancelled { true };
    EXPECT_THROW(record_segment({ lecture(), RecordKind::Video, { 0, 8000 }, folder.path(), "KEY" }, cancelled),
        SegmentCancelled);
    EXPECT_TRUE(files_in(folder.path()).empty());
}

TEST_F(SegmentRecorderTest, AFailureSaysWhatWentWrongAndLeavesNoFile)
{
    std::atomic<bool> cancelled { false };
    // A missing input gives an error naming the file. no_room stays false because no write ran out
    // of space.
    SegmentOutcome missing = record_segment(
        { (folder / "missing.mp4").string(), RecordKind::Sound, { 0, 1000 }, folder / "out", "KEY" }, cancelled);
    EXPECT_THAT(missing.error, HasSubstr("missing.mp4"));
    EXPECT_FALSE(missing.no_room);
    EXPECT_TRUE(files_in(folder / "out").empty());

    // A plain file sits where the output folder should be, so the folder cannot be made or used;
    // the error names it.
    folder.write("not-a-folder", "");
    SegmentOutcome blocked = record_segment({ lecture(), RecordKind::Sound, { 0, 1000 }, folder / "not-a-folder", "KEY" },
        cancelled);
    EXPECT_THAT(blocked.error, HasSubstr("not-a-folder"));
}

// The process may not grow a file past a few kilobytes while the recording runs: the file system
// refuses the write as a full disk would.
TEST_F(SegmentRecorderTest, AFullDiskSaysSoAndRemovesThePartialFile)
{
    std::filesystem::create_directory(folder / "recordings");
    // RLIMIT_FSIZE caps this process's files at 16 KiB. A write past that raises SIGXFSZ, which by
    // default ends the process, so the signal is ignored and the write fails instead.
    rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 16 * 1024;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    SegmentOutcome outcome = record(RecordKind::Sound, 0, 8000);
    // The limit and the handler are restored right after the recording, before any assertion, so
    // gtest's own output and later tests are not capped.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    // Running out of room is reported through no_room, with no file path, and the partial file is
    // removed.
    EXPECT_TRUE(outcome.no_room) << outcome.error;
    EXPECT_TRUE(outcome.file.empty());
    EXPECT_TRUE(files_in(folder / "recordings").empty()) << "the partial file is gone";
}

TEST_F(SegmentRecorderTest, TheRecorderReportsOnTheLoop)
{
    loop::ManualClock clock;
    loop::Loop loop(clock);
    std::optional<SegmentOutcome> reported;
    // The recorder reports through the callback on the loop. run_until spins the loop until the
    // outcome arrives and returns false if it never does.
    SegmentRecorder recorder({ lecture(), RecordKind::Sound, { 1000, 2000 }, folder.path(), "KEY" },
        [&](const SegmentOutcome& outcome) { reported = outcome; });
    EXPECT_TRUE(loop.run_until([&] { return reported.has_value(); }));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->file, folder / "KEY.mp3");
}

// A kill while the recorder writes: it reads the lecture from a pipe that the test keeps open, so
// it is still at work, its nameless file open in the folder, when the kill comes.
TEST_F(SegmentRecorderTest, AKillDuringRecordingLeavesNoFileUnderAFinalName)
{
    // A server that sends a WAV header promising more sound than comes, three seconds of the tone,
    // and then nothing more: the recorder is mid-file, its output open, when it is killed.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname reads back for the URL.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/lecture.wav";

    const std::filesystem::path out = folder / "recordings";
    std::filesystem::create_directory(out);
    // The child asks for 0 to 60000 ms, far more than the three seconds sent, so it is still
    // waiting for sound when it is killed.
    std::vector<std::string> arguments { RECORD_SEGMENT_PROGRAM, url, "mp3", "0", "60000", out.string(), "KEY" };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);

    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char request[4096];
    // The request is only received; its contents are not checked.
    ASSERT_GT(recv(peer, request, sizeof request, 0), 0);
    const uint32_t rate = test::k_recording_sample_rate;
    std::string header = "RIFF\xff\xff\xff\x7fWAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0", 8)
        + std::string(reinterpret_cast<const char*>(&rate), 4);
    // Two bytes per frame, to match the single channel of int16_t samples in the tone below.
    const uint32_t byte_rate = rate * 2;
    header += std::string(reinterpret_cast<const char*>(&byte_rate), 4) + std::string("\x02\0\x10\0", 4) + "data"
        + "\xff\xff\xff\x7f";
    // Three seconds of the tone at amplitude 8000.
    std::vector<int16_t> tone(3 * rate);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * test::k_recording_tone_hz * double(i) / rate));
    // The Content-Length is as large as the header's sizes, so the child keeps waiting for more
    // bytes.
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nContent-Length: 2147483647\r\n\r\n" + header
        + std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    // Sends until every byte is out. MSG_NOSIGNAL makes a closed peer return an error instead of
    // raising SIGPIPE in the test.
    for (size_t sent = 0; sent < reply.size();) {
        ssize_t put = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(put, 0);
        sent += static_cast<size_t>(put);
    }

    // The recorder opens its output once it has read the stream's start; it then waits for more.
    bool writing = false;
    // Polls the child's descriptors up to 500 times, 20 ms apart, which is about ten seconds, for
    // one whose target lies inside out.
    for (int tries = 0; !writing && tries < 500; ++tries) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
            std::error_code unreadable;
            // The error_code overload gives an empty path instead of throwing when a descriptor
            // closes during the scan.
            std::filesystem::path target = std::filesystem::read_symlink(entry.path(), unreadable);
            writing = writing || target.string().starts_with(out.string() + "/");
        }
        if (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(writing) << "the recorder has its file open in the folder";
    // SIGKILL leaves the child no chance to clean up, so an empty folder shows the open file never
    // had a name there.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(peer);
    close(listener);
    // This confirms the child died of the kill rather than exiting on its own.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(files_in(out).empty()) << "no file, whole or half, under any name";
}

TEST(RecordingFiles, KeysThatCannotNameAFileAreRefusedWithAMessage)
{
    // The refused keys are: empty, "." and "..", a leading dot, either slash, a newline, and 201
    // characters.
    for (std::string key : { std::string(), std::string("."), std::string(".."), std::string(".hidden"),
             std::string("a/b"), std::string("a\\b"), std::string("a\nb"), std::string(201, 'k') }) {
        try {
            check_recording_key(key);
            ADD_FAILURE() << "accepted: " << key;
        } catch (const base::Error& error) {
            EXPECT_THAT(error.utf8(), HasSubstr("plain name")) << key;
        }
    }
    EXPECT_NO_THROW(check_recording_key("LEC0001"));
    EXPECT_NO_THROW(check_recording_key("강의 1"));
    // 65400 ms gives 01m05s, with the tenths dropped. 3725000 ms gives 62m05s: minutes go past 59
    // without an hour field.
    EXPECT_EQ(segment_file_stem("LEC0001", 65400, 3725000), "LEC0001_01m05s-62m05s");
}

TEST(RecordingFiles, TheFolderIsTheChosenOneElseTheUsersOwn)
{
    EXPECT_EQ(recording_folder("/chosen"), "/chosen");
    const char* data = std::getenv("XDG_DATA_HOME");
    // The original value is kept for restoring at the end.
    std::string kept = data ? data : "";
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(recording_folder(""), "/data/tuvi/recordings");
    unsetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset, the folder falls back to HOME/.local/share.
    EXPECT_EQ(recording_folder(""), std::filesystem::path(std::getenv("HOME")) / ".local/share/tuvi/recordings");
    // The variable is restored only if it was set; otherwise it stays unset, as it was.
    if (data)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
}

}
}
