// The player's state and its statements, without a form.

#include "TuviPlayer/player_model.h"
#include "TuviPlayer/player_statements.h"

#include "tests/support/error_of.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::player;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const std::string k_playing = "\xC0\xE7\xBB\xFD\xC1\xDF";      // 재생중
const std::string k_seeking = "\xC5\xBD\xBB\xF6\xC1\xDF";      // 탐색중
const std::string k_stopped = "\xC1\xA4\xC1\xF6";              // 정지
// Recording suffixes begin with " | " and are appended to the state text, as the cases below
// combine them.
const std::string k_mp3 = " | MP3\xC6\xC4\xC0\xCF\xB7\xCE \xC0\xBD\xBC\xBA \xB3\xEC\xC0\xBD\xC1\xDF"; // " | MP3파일로 음성 녹음중"
const std::string k_vod = " | VOD \xB3\xEC\xC8\xAD\xC1\xDF";   // " | VOD 녹화중"

}

// status_text adds the recording suffix to the playing and seeking texts only. A stop shows the
// bare state, and Ready or an unknown state gives an empty string.
TEST(PlayerModel, StatusTextsCarryTheRecordingExceptAStop)
{
    struct Case {
        RecordMode mode;
        PlayState state;
        std::string text;
    };
    const Case cases[] = {
        { RecordMode::RecordNone, PlayState::Playing, k_playing },
        { RecordMode::RecordMp3, PlayState::Playing, k_playing + k_mp3 },
        { RecordMode::RecordVod, PlayState::SeekingToo, k_seeking + k_vod },
        { RecordMode::RecordVod, PlayState::Stopped, k_stopped },
        { RecordMode::RecordMp3, PlayState::Ready, "" },
        { RecordMode::RecordNone, PlayState(9), "" },
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps one case's record mode from reaching the next.
        PlayerModel model;
        model.set_record_mode(c.mode);
        EXPECT_EQ(model.status_text(c.state), c.text) << int(c.mode) << " " << int(c.state);
    }
}

// A streamed name fills the server, path and port and picks the Kinoplay back end. A name with a
// bad port throws and leaves the earlier fields as they were. A plain file name switches to WMP
// but leaves the port alone.
TEST(PlayerModel, TheMediaNameChoosesTheBackEndAndARefusedOneChangesNothing)
{
    PlayerModel model;
    // The name splits into a server address, the path "/lec/a01.kpl" and port 8000. The upper-case
    // scheme is accepted here, and the lower-case one at the next select_media.
    model.select_media("KPL://10.0.0.5/lec/a01.kpl:8000");
    EXPECT_EQ(model.back_end(), BackEnd::BackEndKinoplayFile);
    EXPECT_EQ(model.file_name(), "/lec/a01.kpl");
    EXPECT_TRUE(model.kinoplay());
    // The port part "x" is not a number, so select_media throws. error_of returns the message,
    // which must mention the port.
    EXPECT_THAT(test::error_of([&] { model.select_media("kpl://10.0.0.6/4711:x"); }), HasSubstr("port"));
    EXPECT_EQ(model.server_ip(), "10.0.0.5");
    EXPECT_EQ(model.file_name(), "/lec/a01.kpl");
    model.select_media("lecture.wmv");
    EXPECT_EQ(model.back_end(), BackEnd::BackEndWmp);
    EXPECT_EQ(model.server_port(), 8000) << "kept from the streamed name";
}

// Volume is clamped to 0..10000, and position to 0..duration once a duration is set.
TEST(PlayerModel, VolumeAndPositionAreClampedAndStopAndPicturesFollowThePlayState)
{
    PlayerModel model;
    EXPECT_EQ(model.clamp_volume(-300), 0);
    EXPECT_EQ(model.clamp_volume(12000), 10000);
    model.set_duration(600000);
    EXPECT_EQ(model.clamp_position(700000), 600000);
    EXPECT_EQ(model.clamp_position(-1), 0);
    // Each tuple holds a state, whether Stop is possible and whether the picture area shows.
    // Seeking is the one state that can stop without showing a picture.
    const std::tuple<PlayState, bool, bool> states[] = {
        { PlayState::NotStarted, false, false }, { PlayState::Ready, false, false },
        { PlayState::Playing, true, true }, { PlayState::Paused, true, true }, { PlayState::PausedToo, true, true },
        { PlayState::Stopped, false, false }, { PlayState::Seeking, true, false },
    };
    for (auto [state, can_stop, shows_picture] : states) {
        model.set_play_state(state);
        EXPECT_EQ(model.can_stop(), can_stop) << int(state);
        EXPECT_EQ(model.shows_picture(), shows_picture) << int(state);
    }
}

// Texts become single-quoted literals: a quote or a backslash gets a backslash before it, and
// other characters pass unchanged.
TEST(PlayerStatements, TextsGoInAsLiteralsThatOrdinaryValuesLeaveAsTheyAre)
{
    EXPECT_EQ(statement::mp3_record("a"), "MP3Record('a');");
    EXPECT_EQ(statement::vod_record("lecture 7"), "VODRecord('lecture 7');");
    EXPECT_EQ(statement::mp3_record("it's\\"), "MP3Record('it\\'s\\\\');");
    // The quotes of the given text are escaped, so it stays inside the single literal and adds no
    // second call.
    EXPECT_EQ(statement::vod_record("a');alert('x"), "VODRecord('a\\');alert(\\'x');");
    EXPECT_EQ(statement::stop_record(), "StopRecord();");
    EXPECT_EQ(statement::bookmark(), "Kinoplay.Bookmark();NETOP.SendEvent('403', 'bookmark');");

    PlayerModel model;
    model.select_media("C:\\lec\\a'01.wmv");
    // The backslashes of the path are doubled and its quote is escaped. init yields one
    // InitPlayFile statement whose second argument is empty.
    EXPECT_THAT(statement::init(model), ElementsAre("InitPlayFile('C:\\\\lec\\\\a\\'01.wmv','');"));
}
