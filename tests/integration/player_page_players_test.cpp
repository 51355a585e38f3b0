// The reference player page under the host, with a real three-second file made by ffmpeg: the
// native media player plays it when its library is registered, and the page's length and play-state
// reports reach the player control; the test players play instead when it is not registered, or
// when the page's query asks for them.

#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_file.h"
#include "TuviMediaPlayer/media_name.h"
#include "platform/base/file_bytes.h"
#include "platform/image/jpeg.h"
#include "tests/TuviMediaPlayer/lecture_server.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/host_run.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace tuvi;
using namespace tuvi::test;
using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;
using testing::StartsWith;

namespace {

// The player control on the player page (QUERY appended to its address): the page plays the file
// once the control knows its length, and closes once the position has moved.
const char* const k_lecture_page = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<object id="Player" classid="clsid:D272260F-D335-4198-B0E5-B22F61141D79" width="447" height="398">
  <param name="FileName" value="clip.mp4">
  <param name="InitPlayerURL" value="pages/player.htmlQUERY">
</object>
<script>
var played = false;
setInterval(function () {
  if (!played && Player.Duration > 1) {
    played = true;
    console.log("length " + Player.Duration);
    Player.Play();
  }
  if (Player.PlayState == 2 && Player.CurrentPosition > 0) {
    console.log("moved");
    window.close();
  }
}, 50);
</script>
<script for="Player" event="MediaEvent(code, text)">console.log("MediaEvent(" + code + ", " + text + ")");</script>
</body></html>
)html";

// The player control streaming the file (a "kpl" name whose media part is the file's path) from
// the player page, whose native player writes its picture into the frame block. A stream plays
// as soon as it is open; one bookmark once the position passes 1.5 s, whose second and JPEG the
// page prints.
const char* const k_bookmark_page = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<object id="Player" classid="clsid:D272260F-D335-4198-B0E5-B22F61141D79" width="447" height="398">
  <param name="FileName" value="STREAM">
  <param name="ContentsKey" value="KEY">
  <param name="TBMDir" value="bookmarks">
  <param name="InitPlayerURL" value="pages/player.html">
</object>
<script>
var marked = false;
setInterval(function () {
  if (!marked && Player.PlayState == 2 && Player.CurrentPosition >= 1500) {
    marked = true;
    Player.BookMark();
  }
}, 50);
</script>
<script for="Player" event="BookmarkEvent(seconds, path)">
console.log("bookmark " + seconds + " " + path);
window.close();
</script>
</body></html>
)html";

// The mean difference of two pictures of one size, per colour byte.
double mean_difference(const image::Bitmap& a, const image::Bitmap& b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto row_a = a.row(y), row_b = b.row(y);
        for (std::size_t i = 0; i < row_a.size(); ++i)
            total += std::abs(int(row_a[i]) - int(row_b[i]));
    }
    return total / (double(a.width()) * a.height() * 3);
}

// The time of the file's picture that looks most like `picture`.
int64_t time_of_likest_picture(const std::filesystem::path& file, const image::Bitmap& picture)
{
    mediaplayer::InterruptDeadline interrupt;
    mediaplayer::MediaFile media(mediaplayer::locate_media(file.string()), interrupt);
    std::vector<mediaplayer::VideoFrame> pictures;
    std::vector<mediaplayer::AudioChunk> sound;
    double best = std::numeric_limits<double>::max();
    int64_t best_time = -1;
    for (bool more = true; more;) {
        more = media.decode_next(pictures, sound);
        for (const mediaplayer::VideoFrame& frame : pictures) {
            image::Bitmap decoded(frame.width, frame.height, frame.rgb);
            if (decoded.width() != picture.width() || decoded.height() != picture.height())
                continue;
            if (double difference = mean_difference(decoded, picture); difference < best) {
                best = difference;
                best_time = frame.time_ms;
            }
        }
        pictures.clear();
        sound.clear();
    }
    return best_time;
}

const std::string k_playing_event = "MediaEvent(2, \xEC\x9E\xAC\xEC\x83\x9D\xEC\xA4\x91)"; // 재생중

// The media's length the page saw, from its "length N" line; -1 without one.
int reported_length(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.starts_with("length "))
            return std::stoi(line.substr(7));
    }
    return -1;
}

class PlayerPagePlayers : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TempRegistry::use();
        s_media = new TempFolder;
        make_test_media(*s_media / "clip.mp4", 3);
    }
    static void TearDownTestSuite() { delete s_media; }

    void SetUp() override
    {
        // No sound device is needed: SDL's dummy driver plays the sound nowhere. The player's
        // speed goes to a rate block of the test's own.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        use_own_rate_block();
        std::filesystem::copy_file(*s_media / "clip.mp4", folder / "clip.mp4");
        std::filesystem::create_directory_symlink(TUVI_PAGES, folder / "pages");
        host("register '" TUVI_PLAYER_LIBRARY "' '" TUVI_SENDER_LIBRARY "' '" TUVI_MEDIAPLAYER_LIBRARY "'");
    }

    void host(const std::string& arguments)
    {
        std::string output;
        ASSERT_EQ(run_host(folder.path(), arguments, output), 0) << output;
    }

    // Runs the page with QUERY after the player page's address; its output with standard error,
    // where the page's problems go.
    std::vector<std::string> run_page(const std::string& query)
    {
        std::string page = k_lecture_page;
        page.replace(page.find("QUERY"), 5, query);
        folder.write("lecture.html", page);
        std::string output;
        EXPECT_EQ(run_host(folder.path(), "run lecture.html --for 20 2>&1", output), 0) << output;
        EXPECT_THAT(output, Not(HasSubstr("Error: "))) << "no script error";
        EXPECT_THAT(output, Not(HasSubstr("cannot be created"))) << "no object failure reported";
        return lines_of(output);
    }

    static TempFolder* s_media;
    TempFolder folder;
};

TempFolder* PlayerPagePlayers::s_media = nullptr;

}

TEST_F(PlayerPagePlayers, TheNativePlayerPlaysTheFileWhenItIsRegistered)
{
    std::vector<std::string> lines = run_page("");

    const std::vector<std::string> played { "player.html: InitPlayFile(\"clip.mp4\", \"\")", k_playing_event, "moved" };
    EXPECT_THAT(lines, IsSupersetOf(played));
    int length = reported_length(lines);
    EXPECT_GE(length, 2900) << "the file's own length, not the test players' ten minutes";
    EXPECT_LE(length, 3100);
    EXPECT_THAT(lines, Not(Contains(StartsWith("player.html: WMPPlayer.")))) << "no test player";
}

TEST_F(PlayerPagePlayers, TheTestPlayersPlayWithoutTheNativePlayerOrWhenTheQueryAsks)
{
    const std::vector<std::string> test_players { "player.html: WMPPlayer.FileName=\"clip.mp4\"", "length 600000",
        "player.html: WMPPlayer.Play()", k_playing_event, "moved" };

    EXPECT_THAT(run_page("?players=test"), IsSupersetOf(test_players)) << "registered, but the query asks";

    host("unregister '" TUVI_MEDIAPLAYER_LIBRARY "'");
    EXPECT_THAT(run_page(""), IsSupersetOf(test_players)) << "not registered";
}

// The proof that a bookmark holds the picture of its time: the JPEG the player control wrote from
// the native player's frame block is, of all the file's pictures, likest the one of the second
// that BookmarkEvent names. The lecture is streamed: nginx serves it on loopback, and the player
// control's streaming name leads the native player there.
TEST_F(PlayerPagePlayers, ABookmarkOfTheNativePlayerIsThePictureOfItsSecond)
{
    test::LectureServer server(folder.path());
    std::string page = k_bookmark_page;
    page.replace(page.find("STREAM"), 6, "kpl://127.0.0.1/clip.mp4:" + std::to_string(server.port()));
    page.replace(page.find("KEY"), 3, unique_kernel_name("bookmark"));
    folder.write("bookmark.html", page);
    std::filesystem::create_directories(folder / "bookmarks" / "temp"); // as the bookmark strip leaves it
    std::string output;
    ASSERT_EQ(run_host(folder.path(), "run bookmark.html --for 20 2>&1", output), 0) << output;

    std::string seconds, path;
    for (const std::string& line : lines_of(output)) {
        if (line.starts_with("bookmark ")) {
            std::istringstream words(line.substr(9));
            words >> seconds >> path;
        }
    }
    ASSERT_FALSE(path.empty()) << output;
    EXPECT_GE(std::stoi(seconds), 1);
    image::Bitmap picture = image::decode_jpeg(base::read_file_bytes(folder / path));
    EXPECT_EQ(time_of_likest_picture(folder / "clip.mp4", picture) / 1000, std::stoi(seconds));
}

// A file that cannot be played is the player's status, never the page's failure: the page goes on.
TEST_F(PlayerPagePlayers, AFileTheNativePlayerCannotPlayIsAStatusAndThePageGoesOn)
{
    std::ifstream whole(*s_media / "clip.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    folder.write("cut.mp4", bytes.substr(0, bytes.size() / 2));
    for (const char* file : { "missing.mp4", "cut.mp4" }) {
        std::string page = k_lecture_page;
        page.replace(page.find("clip.mp4"), 8, file);
        page.replace(page.find("QUERY"), 5, "");
        page.replace(page.find("</body>"), 7, "<script>setTimeout(function () { console.log('alive'); window.close(); }, 2000);</script></body>");
        folder.write("lecture.html", page);
        std::string output;
        EXPECT_EQ(run_host(folder.path(), "run lecture.html --for 20 2>&1", output), 0) << output;
        EXPECT_THAT(output, HasSubstr("player.html: status: \xED\x8C\x8C\xEC\x9D\xBC\xEC\x9D\x84 \xEC\x97\xB4 \xEC\x88\x98 \xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4")) << file; // 파일을 열 수 없습니다
        EXPECT_THAT(lines_of(output), Contains("alive")) << file;
        EXPECT_THAT(output, Not(HasSubstr("Error: "))) << file;
    }
}

// The player control's record button through the player page to the native player, with the
// learner's answers to the record dialog and to the stop question: only a recording confirmed
// and stopped with "yes" leaves a file, in the user's own recordings folder, and the status names
// it.
TEST_F(PlayerPagePlayers, TheNativePlayerRecordsWhatTheLearnerConfirmsAndNothingElse)
{
    const char* const page = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<object id="Player" classid="clsid:D272260F-D335-4198-B0E5-B22F61141D79" width="447" height="398">
  <param name="FileName" value="clip.mp4">
  <param name="ContentsKey" value="KEY">
  <param name="InitPlayerURL" value="pages/player.html">
</object>
<script>
var step = 0;
setInterval(function () {
  if (step == 0 && Player.Duration > 1) {
    step = 1;
    Player.Play();
  } else if (step == 1 && Player.PlayState == 2 && Player.CurrentPosition >= 500) {
    step = 2;
    Player.Record("KEY");
    console.log("recording mode " + Player.RecordMode);
  } else if (step == 2 && Player.CurrentPosition >= 1500) {
    step = 3;
    Player.RecordStop();
    console.log("recording mode " + Player.RecordMode);
  } else if (step == 3 && Player.CurrentPosition >= 2500) {
    window.close();
  }
}, 50);
</script>
</body></html>
)html";
    folder.write("lecture.html", page);
    const std::filesystem::path data = folder / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::filesystem::path recordings = data / "tuvi" / "recordings";
    const std::string saved = "player.html: status: MP3 \xED\x8C\x8C\xEC\x9D\xBC\xEC\x9D\x84 \xEC\xA0\x80\xEC\x9E\xA5\xED\x96\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4: "; // MP3 파일을 저장했습니다:
    struct Case {
        std::string answers;
        // RecordMode after Record and after RecordStop.
        std::vector<std::string> modes;
        bool file;
    };
    for (const Case& example : { Case { "--answer cancel", { "recording mode 0", "recording mode 0" }, false },
             Case { "--answer RadioButton1 --answer no", { "recording mode 1", "recording mode 1" }, false },
             Case { "--answer RadioButton1 --answer yes", { "recording mode 1", "recording mode 0" }, true } }) {
        std::filesystem::remove_all(data);
        std::string output;
        EXPECT_EQ(run_host(folder.path(), "run lecture.html --for 20 " + example.answers + " 2>&1", output), 0) << output;
        std::vector<std::string> lines = lines_of(output);
        std::vector<std::string> modes;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(modes),
            [](const std::string& line) { return line.starts_with("recording mode "); });
        EXPECT_EQ(modes, example.modes) << output;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(recordings)) {
            for (const auto& entry : std::filesystem::directory_iterator(recordings))
                files.push_back(entry.path());
        }
        if (!example.file) {
            EXPECT_TRUE(files.empty()) << example.answers;
            EXPECT_THAT(output, Not(HasSubstr(saved))) << example.answers;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << output;
        EXPECT_THAT(files[0].filename().string(), testing::MatchesRegex("KEY_00m0[01]s-00m0[12]s\\.mp3"));
        EXPECT_THAT(lines, Contains(saved + files[0].string())) << output;
        EXPECT_GT(std::filesystem::file_size(files[0]), 0u);
    }
    unsetenv("XDG_DATA_HOME");
}
