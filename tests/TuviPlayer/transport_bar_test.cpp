// The transport bar: its parts, its relayout, and the position, volume, mute and speed buttons
// operated through the form's own mouse dispatch.

#include "tests/TuviPlayer/player_bench.h"

#include <gmock/gmock.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// With the control 587 pixels wide the track part is 420 wide and Position_Area 400.
constexpr int k_width_for_400_pixels = 587;

class TransportBar : public PlayerTest {
protected:
    // Plays a 10-minute media on `back_end`, laid out with a 400-pixel position bar.
    void play(const BackEndCase& back_end = k_wmp)
    {
        controller().WriteFileName(back_end.file_name);
        connect_page();
        size_control(k_width_for_400_pixels);
        controller().SetDurationValue(600000);
        controller().SetPlayStateValue(2);
        take_statements();
    }

    // The mouse on a part of the form, at (x, y) relative to the part.
    ui::Point at(const ui::Control& part, int x, int y)
    {
        ui::Point origin = part.position_in(form());
        return { origin.x + x, origin.y + y };
    }
    void press(const ui::Control& part, int x, int y, ui::MouseButton button = ui::mbLeft)
    {
        ui::Point p = at(part, x, y);
        form().mouse_down(button, p.x, p.y);
    }
    void move(const ui::Control& part, int x, int y)
    {
        ui::Point p = at(part, x, y);
        form().mouse_move(p.x, p.y);
    }
    void release(const ui::Control& part, int x, int y, ui::MouseButton button = ui::mbLeft)
    {
        ui::Point p = at(part, x, y);
        form().mouse_up(button, p.x, p.y);
    }
    void click(const ui::Control& part)
    {
        press(part, 2, 2);
        release(part, 2, 2);
    }

    ui::Rect bounds(const char* name) { return form().find<ui::Control>(name)->bounds(); }
};

ui::Rect box(int left, int top, int width, int height) { return { left, top, left + width, top + height }; }

}

TEST_F(TransportBar, ThePartsStandWhereTheDesignPutsThem)
{
    const std::pair<const char*, ui::Rect> parts[] = {
        { "PlayerPanel", box(0, 0, 447, 398) },
        { "PPlayer", box(0, 0, 447, 340) },
        { "Image8", box(0, 0, 12, 340) },
        { "WPlayer", box(12, 0, 420, 340) },
        { "Image9", box(432, 0, 15, 340) },
        { "UIPanel", box(0, 340, 447, 58) },
        { "TrackPanel", box(0, 0, 280, 58) },
        { "PanelVolume", box(280, 0, 167, 58) },
        { "UILeft", box(0, 0, 8, 58) },
        { "Image2", box(8, 0, 6, 58) },
        // Laid out for the design size at creation: the track fills the 280 pixels of TrackPanel.
        { "Position_BG", box(14, 0, 260, 58) },
        { "Position_Track", box(14, 0, 0, 58) },
        { "Position_Btn", box(14, 16, 14, 17) },
        { "Image3", box(274, 0, 6, 58) },
        { "Position_Area", box(14, 16, 260, 16) },
        { "Speaker", box(43, 40, 13, 13) },
        { "pMute", box(40, 38, 18, 16) },
        { "spimg0", box(60, 15, 20, 19) },
        { "spimg4", box(140, 15, 21, 19) },
        { "Speed0", box(61, 16, 19, 17) },
        { "Speed2", box(101, 16, 18, 17) },
        { "Speed4", box(142, 16, 18, 17) },
        { "VolumeP", box(64, 39, 95, 15) },
        { "Image4", box(0, 0, 3, 15) },
        { "Image13", box(92, 0, 3, 15) },
        { "Volume_BG", box(8, 1, 78, 13) },
        { "Volume_Track", box(8, 1, 73, 13) }, // full volume: the knob centred on the track's end
        { "Volume_Btn", box(81, 1, 10, 13) },
        { "Volume_Area", box(8, 1, 79, 13) },
    };
    for (auto [name, expected] : parts) {
        ASSERT_NE(form().find<ui::Control>(name), nullptr) << name;
        EXPECT_EQ(bounds(name), expected) << name;
    }
    EXPECT_EQ(form().find_component("WPlayer"), &form().WPlayer);
    EXPECT_EQ(form().find_component("Timer1"), &form().Timer1);
    EXPECT_EQ(form().Timer1.interval(), 10);
    EXPECT_FALSE(form().Timer1.enabled());
    EXPECT_EQ(form().StatusCaption.caption(), k_ready);
    EXPECT_EQ(form().Position_Label.caption(), "00:00 | ");
    EXPECT_EQ(form().DurationLabel.caption(), "00:00  ");
    EXPECT_EQ(form().StatusCaption.font().name(), "\xB5\xB8\xBF\xF2"); // 돋움
    EXPECT_EQ(form().StatusCaption.font().height(), -11);
    EXPECT_EQ(form().pMute.hint(), "\xBC\xD2\xB8\xAE\xC1\xA6\xB0\xC5"); // 소리제거
    EXPECT_EQ(form().Speed[2]->hint(), "1.4\xB9\xE8\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xE7\xBB\xFD"); // 1.4배속으로 재생
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form().Speed[i]->tag(), i);
        EXPECT_EQ(form().spimg[i]->picture(), form().ntmp[i]->picture());
        EXPECT_NE(form().ntmp[i]->picture(), form().otmp[i]->picture());
        EXPECT_FALSE(form().ntmp[i]->visible());
    }
    EXPECT_EQ(form().Speaker.picture(), form().mute_off.picture());
    EXPECT_NE(form().mute_on.picture(), form().mute_off.picture());
    EXPECT_EQ(model().duration(), 1);
    EXPECT_EQ(model().volume(), 10000);
    EXPECT_DOUBLE_EQ(form().VolumePerPixel(), 10000.0 / 79);
    EXPECT_DOUBLE_EQ(form().MsPerPixel(), 1.0 / 260);
}

TEST_F(TransportBar, RelayoutFitsThePositionBarToTheWidthAndSendsNoVolume)
{
    connect_page();
    size_control(k_width_for_400_pixels);
    EXPECT_EQ(bounds("TrackPanel"), box(0, 0, 420, 58));
    EXPECT_EQ(bounds("Image3"), box(414, 0, 6, 58));
    EXPECT_EQ(bounds("Position_BG"), box(14, 0, 400, 58));
    EXPECT_EQ(bounds("Position_Area"), box(14, 16, 400, 16));
    EXPECT_EQ(bounds("Position_Track"), box(14, 0, 0, 58));
    EXPECT_EQ(bounds("Position_Btn"), box(14, 16, 14, 17));
    EXPECT_EQ(form().Position_Label.left(), 414 - 68);
    EXPECT_EQ(form().DurationLabel.left(), 414 + form().Position_Label.width() - 68);
    EXPECT_DOUBLE_EQ(form().MsPerPixel(), 1.0 / 400);
    EXPECT_DOUBLE_EQ(form().VolumePerPixel(), 10000.0 / 79);
    // Full volume: the knob is centred on the end of the volume track.
    EXPECT_EQ(bounds("Volume_Btn"), box(81, 1, 10, 13));
    EXPECT_EQ(form().Volume_Track.width(), 73);

    size_control(700);
    EXPECT_EQ(form().Position_Area.width(), 513);
    EXPECT_THAT(m_statements, IsEmpty());
}

TEST_F(TransportBar, AtTheDesignSizeTheVolumeBarWorksWithoutAResize)
{
    connect_page();
    size_control(447); // what the container sizes it to: no size change, no relayout
    controller().WriteVolume(50);
    EXPECT_EQ(model().volume(), 5000);
    EXPECT_EQ(form().Volume_Btn.left(), 8 + 40 - 5);
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.Volume=-2500;"));
    size_control(k_width_for_400_pixels); // a relayout keeps the knob where the volume is
    EXPECT_EQ(form().Volume_Btn.left(), 8 + 40 - 5);
    EXPECT_THAT(m_statements, IsEmpty());
}

TEST_F(TransportBar, APressOnTheTrackSeeksThere)
{
    for (const BackEndCase& back_end : { k_wmp, k_kinoplay }) {
        play(back_end);
        controller().SetPosition(0);
        take_statements();
        press(form().Position_Area, 100, 5);
        release(form().Position_Area, 100, 5);
        EXPECT_THAT(take_statements(),
            ElementsAre(back_end.kinoplay ? "Kinoplay.SetPosition(150000);" : "WMPPlayer.CurrentPosition=150;"));
        EXPECT_EQ(model().current_position(), 150000);
        EXPECT_EQ(form().Position_Btn.left(), 100 + 14 - 7);
        EXPECT_EQ(form().Position_Track.width(), 100 - 7);
        EXPECT_EQ(form().Position_Label.caption(), "02:30 | ");
        EXPECT_FALSE(form().Dragging());
    }
}

TEST_F(TransportBar, DraggingTheKnobPastTheEndSeeksToTheEndOnRelease)
{
    play();
    controller().SetPosition(150000); // the knob covers pixels 107..120 of the track part
    take_statements();
    press(form().Position_Area, 100, 5);
    EXPECT_TRUE(form().Dragging());
    move(form().Position_Area, 300, 5);
    EXPECT_EQ(model().current_position(), 450000);
    move(form().Position_Area, 500, 40);
    EXPECT_EQ(model().current_position(), 600000);
    EXPECT_EQ(form().Position_Btn.left(), 14 + 400 - 7);
    EXPECT_EQ(form().Position_Label.caption(), "10:00 | ");
    EXPECT_THAT(m_statements, IsEmpty());
    release(form().Position_Area, 500, 40);
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.CurrentPosition=600;"));
    EXPECT_FALSE(form().Dragging());
}

TEST_F(TransportBar, ThePositionBarDoesNothingUnlessPlayingAndRefusesWhileRecording)
{
    play();
    controller().SetPosition(150000);
    controller().SetPlayStateValue(3);
    take_statements();
    press(form().Position_Area, 300, 5);
    release(form().Position_Area, 300, 5);
    press(form().Position_Area, 100, 5); // on the knob
    release(form().Position_Area, 100, 5);
    EXPECT_THAT(m_statements, IsEmpty());
    EXPECT_EQ(model().current_position(), 150000);
    EXPECT_FALSE(form().Dragging());
    EXPECT_THAT(m_dialogs.records(), IsEmpty());

    controller().SetPlayStateValue(2);
    set_record_mode(1);
    press(form().Position_Area, 300, 5);
    release(form().Position_Area, 300, 5);
    press(form().Position_Area, 100, 5);
    EXPECT_FALSE(form().Dragging());
    EXPECT_THAT(m_statements, IsEmpty());
    ASSERT_EQ(m_dialogs.records().size(), 2u);
    // 음성 혹은 VOD다운로드 중에는 위치이동을 하실 수 없습니다.
    EXPECT_EQ(m_dialogs.records()[1].text,
        "\xC0\xBD\xBC\xBA \xC8\xA4\xC0\xBA VOD\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xBF\xA1\xB4\xC2 "
        "\xC0\xA7\xC4\xA1\xC0\xCC\xB5\xBF\xC0\xBB \xC7\xCF\xBD\xC7 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");
    EXPECT_EQ(m_dialogs.records()[1].caption, k_caption);
}

TEST_F(TransportBar, ABarOfNoPixelsOrAMediaOfNoLengthKeepsItsKnobStill)
{
    play();
    controller().SetPosition(150000);
    controller().WriteDuration(0);
    size_control(600);
    ui::Rect knob = form().Position_Btn.bounds();
    std::string label = form().Position_Label.caption();
    controller().ShowPosition(5000);
    EXPECT_EQ(form().MsPerPixel(), 0.0);
    EXPECT_EQ(model().current_position(), 0);
    EXPECT_EQ(form().Position_Btn.bounds(), knob);
    EXPECT_EQ(form().Position_Label.caption(), label);

    controller().SetDurationValue(600000);
    EXPECT_GT(form().MsPerPixel(), 0.0);
    size_control(167 + 20); // no room left for the position track
    EXPECT_EQ(form().Position_Area.width(), 0);
    EXPECT_EQ(form().MsPerPixel(), 0.0);
    controller().SetPlayStateValue(2);
    controller().ShowPosition(300000);
    EXPECT_EQ(form().Position_Btn.left(), 14);

    form().Volume_Area.set_width(0);
    form().UIPanel.on_resize();
    EXPECT_EQ(form().VolumePerPixel(), 0.0);
    int volume_knob = form().Volume_Btn.left();
    controller().SetVolumeLevel(2000);
    EXPECT_EQ(form().Volume_Btn.left(), volume_knob);
    EXPECT_EQ(model().volume(), 2000);
}

TEST_F(TransportBar, TheVolumeKnobFollowsTheMouseWithAStatementPerMove)
{
    for (const BackEndCase& back_end : { k_wmp, k_kinoplay }) {
        play(back_end);
        controller().WriteVolume(100);
        take_statements();
        press(form().Volume_Area, 76, 5); // on the knob at 81..90 of VolumeP
        EXPECT_TRUE(form().Dragging());
        move(form().Volume_Area, 39, 5);
        EXPECT_EQ(model().volume(), 4936);
        move(form().Volume_Area, -10, 30);
        EXPECT_EQ(model().volume(), 0);
        EXPECT_EQ(form().Volume_Btn.left(), 8);
        EXPECT_EQ(form().Volume_Track.width(), 0);
        release(form().Volume_Area, -10, 30);
        EXPECT_FALSE(form().Dragging());
        if (back_end.kinoplay)
            EXPECT_THAT(take_statements(),
                ElementsAre("Kinoplay.SetVolume(49);", "Kinoplay.SetVolume(0);", "Kinoplay.SetVolume(0);"));
        else
            EXPECT_THAT(take_statements(),
                ElementsAre("WMPPlayer.Volume=-2532;", "WMPPlayer.Volume=-5633;", "WMPPlayer.Volume=-5000;"));
    }
}

TEST_F(TransportBar, APressBesideTheVolumeKnobSetsTheVolumeThere)
{
    play();
    press(form().Volume_Area, 20, 5);
    release(form().Volume_Area, 20, 5);
    EXPECT_EQ(model().volume(), 2531);
    EXPECT_EQ(form().Volume_Btn.left(), 20 + 8 - 5);
    EXPECT_EQ(form().Volume_Track.width(), 15);
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.Volume=-3734;"));
    // Recording does not stop the volume bar.
    set_record_mode(2);
    press(form().Volume_Area, 78, 12);
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.Volume=-63;"));
}

TEST_F(TransportBar, TheMuteButtonTogglesTheSpeakerAndTheBackEnd)
{
    for (const BackEndCase& back_end : { k_wmp, k_kinoplay }) {
        play(back_end);
        press(form().pMute, 3, 3, ui::mbRight);
        EXPECT_EQ(model().mute(), 1);
        EXPECT_EQ(form().Speaker.picture(), form().mute_on.picture());
        release(form().pMute, 3, 3, ui::mbRight);
        press(form().pMute, 3, 3);
        EXPECT_EQ(model().mute(), 0);
        EXPECT_EQ(form().Speaker.picture(), form().mute_off.picture());
        release(form().pMute, 3, 3);
        if (back_end.kinoplay)
            EXPECT_THAT(take_statements(), ElementsAre("Kinoplay.ToggleMute();", "Kinoplay.ToggleMute();"));
        else
            EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.Mute=1;", "WMPPlayer.Mute=0;"));
    }
}

TEST_F(TransportBar, ASpeedButtonSelectsItsFaceAndSpeedEvenWhileRecording)
{
    play();
    set_record_mode(1);
    for (int index : { 3, 0, 4 }) {
        click(*form().Speed[index]);
        EXPECT_EQ(model().play_speed(), index);
        for (int i = 0; i < 5; ++i) {
            const ui::Image& face = i == index ? *form().otmp[i] : *form().ntmp[i];
            EXPECT_EQ(form().spimg[i]->picture(), face.picture()) << "face " << i << " after " << index;
        }
    }
    EXPECT_THAT(take_statements(), ElementsAre("setSpeed(3);", "setSpeed(0);", "setSpeed(4);"));
}

TEST_F(TransportBar, TheTimeLabelsShowPositionAndDuration)
{
    size_control(k_width_for_400_pixels);
    controller().SetDurationValue(754321);
    EXPECT_EQ(form().DurationText(), "12:34 ");
    EXPECT_EQ(form().DurationLabel.caption(), "12:34  ");
    EXPECT_DOUBLE_EQ(form().MsPerPixel(), 754321.0 / 400);
    controller().ShowPosition(61999);
    EXPECT_EQ(form().Position_Label.caption(), "01:01 | ");
    controller().ShowPosition(-5);
    EXPECT_EQ(model().current_position(), 0);
    EXPECT_EQ(form().Position_Label.caption(), "00:00 | ");
}
