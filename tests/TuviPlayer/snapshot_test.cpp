// Picture bookmarks: the picture from the screen (WMPPlayer) or from the shared frame block the
// page's streaming player fills, the numbered JPEG in the bookmark folder, the temporary bitmap
// and BookmarkEvent.

#include "tests/TuviPlayer/player_bench.h"

#include "contracts/frame_block_layout.h"

#include "platform/base/file_bytes.h"
#include "platform/base/format.h"
#include "TuviPlayer/player_texts.h"
#include "platform/image/jpeg.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// A frame block as the page's streaming player leaves it: the mapping and its mutex, held open.
struct FrameBlock {
    // Both are held for the block's lifetime. When a FrameBlock leaves scope the block is gone,
    // which the missing-block test relies on.
    std::unique_ptr<kernel::NamedMapping> mapping;
    std::unique_ptr<kernel::NamedMutex> mutex;
};

// The default frame is 32 by 16 at 24 bits, taken at 61500 ms, which the events report as "61"
// (whole seconds).
struct Frame {
    uint32_t time_ms { 61500 };
    uint16_t bits { 24 };
    uint16_t width { 32 };
    uint16_t height { 16 };
    // With a cut of 0 the mapping holds exactly the header plus width * height * bits / 8 bytes.
    size_t size_cut { 0 }; // bytes the mapping lacks of the pixels its header claims
};

// The cache folder is redirected into the temporary folder, so the temporary bitmap lands in
// cache/tuvi. The bookmark folder is bm: pictures go to its temp subfolder, named after m_key.
class Snapshots : public PlayerTest {
protected:
    Snapshots()
    {
        setenv("XDG_CACHE_HOME", (m_folder / "cache").c_str(), 1);
        std::filesystem::create_directories(m_folder / "bm" / "temp");
        controller().WriteTBMDir((m_folder / "bm").string());
        controller().WriteContentsKey(m_key);
    }

    void play(const BackEndCase& back_end)
    {
        controller().WriteFileName(back_end.file_name);
        connect_page();
        controller().SetPlayStateValue(2);
        tick();
        take_events();
    }

    // The counter is printed with at least three digits: 1 gives "<key>_001.jpg" and 1000 gives
    // "<key>_1000.jpg".
    std::string jpeg(int counter) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%03d.jpg", m_key.c_str(), counter);
        return (m_folder / "bm" / "temp" / name).string();
    }

    // A block whose pixels are all blue (B, G, R order in the block).
    FrameBlock place_frame(const Frame& frame)
    {
        using namespace contracts::frame_layout;
        // The pixel byte count: the default frame has 32 * 16 * 3 = 1536 bytes.
        size_t pixels = size_t(frame.width) * frame.height * (frame.bits / 8);
        FrameBlock block;
        block.mutex = kernel::NamedMutex::create_or_open(m_key);
        // The mapping and the mutex share m_key, the same name the player's capture opens.
        block.mapping = kernel::NamedMapping::create_or_open(m_key, k_header_size + pixels - frame.size_cut);
        std::vector<uint8_t> bytes(block.mapping->size(), 0);
        // The header fields are written at the layout's offsets with their widths in bytes: 2 for
        // the ready flag, depth and sizes, and 4 for the time.
        store(bytes.data() + k_ready_at, 1, 2);
        store(bytes.data() + k_time_at, frame.time_ms, 4);
        store(bytes.data() + k_bit_count_at, frame.bits, 2);
        store(bytes.data() + k_width_at, frame.width, 2);
        store(bytes.data() + k_height_at, frame.height, 2);
        // Sets the first byte of every whole pixel that fits, which is blue in B, G, R order.
        // Stopping at pixels - size_cut keeps the writes inside the shortened mapping.
        for (size_t at = 0; at + frame.bits / 8 <= pixels - frame.size_cut; at += frame.bits / 8)
            bytes[k_header_size + at] = 0xFF;
        // The whole block goes in with one write.
        block.mapping->write(0, bytes);
        return block;
    }

    // The page answers Kinoplay.Bookmark() with 403; the capture reads the block 500 ms later.
    void page_bookmark()
    {
        deliver("403bookmark\r");
        m_clock.advance(500);
        tick();
    }

    TempFolder m_folder;
    // The process id and a free port make the name distinct, so concurrent tests do not share a
    // mapping or a mutex.
    std::string m_key = "K" + std::to_string(getpid()) + "-" + std::to_string(free_port());
};

}

// With WMP, BookMark draws PPlayer once and writes the JPEG at once, but the event waits for the
// next tick. 12999 ms is reported as "12": the seconds are cut, not rounded. The picture is 16
// pixels smaller than the area in each direction.
TEST_F(Snapshots, AScreenCopyIsWrittenAndAnnouncedInWholeSeconds)
{
    play(k_wmp);
    controller().WriteCurrentPosition(12999);
    int drawn = 0;
    form().draw_player_area = [&](ui::Control& area) {
        ++drawn;
        EXPECT_EQ(&area, &form().PPlayer);
        return image::Bitmap(area.width(), area.height());
    };
    controller().BookMark();
    EXPECT_EQ(drawn, 1);
    EXPECT_THAT(m_events, IsEmpty()) << "raised on the next tick";
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "BookmarkEvent", "12", jpeg(1) }));
    image::Bitmap picture = image::read_jpeg(jpeg(1));
    EXPECT_EQ(picture.width(), form().PPlayer.width() - 16);
    EXPECT_EQ(picture.height(), form().PPlayer.height() - 16);
    EXPECT_EQ(model().snapshot_path(), jpeg(1));
}

TEST_F(Snapshots, NothingIsTakenOfMediaThatIsNotShown)
{
    play(k_wmp);
    // State 5 (Stopped) shows no picture, so BookMark does nothing and uses no number.
    controller().SetPlayStateValue(5);
    tick();
    take_events();
    controller().BookMark();
    tick();
    EXPECT_THAT(take_events(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(jpeg(1)));
    EXPECT_EQ(model().snapshot_counter(), 0);
}

TEST_F(Snapshots, TheNumberHasAtLeastThreeDigits)
{
    play(k_wmp);
    // The counter is set so the next picture is number 1000. The position was never set, so the
    // event's time is "0".
    count_snapshots(999);
    controller().BookMark();
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "BookmarkEvent", "0", (m_folder / "bm/temp" / (m_key + "_1000.jpg")).string() }));
}

TEST_F(Snapshots, AnEmptyKeyStartsTheNameWithAnUnderscore)
{
    play(k_wmp);
    // With an empty key the name is the underscore and the number.
    controller().WriteContentsKey("");
    controller().BookMark();
    EXPECT_TRUE(std::filesystem::exists(m_folder / "bm/temp/_001.jpg"));
}

// Writing into a missing folder throws an error naming the folder. No event is raised, yet the
// counter still moves on to 1.
TEST_F(Snapshots, AFileThatCannotBeWrittenIsTheCallersErrorAndRaisesNothing)
{
    play(k_wmp);
    controller().WriteTBMDir((m_folder / "no such folder").string());
    EXPECT_THAT(error_of([&] { controller().BookMark(); }), HasSubstr("no such folder"));
    tick();
    EXPECT_THAT(take_events(), IsEmpty());
    EXPECT_EQ(model().snapshot_counter(), 1) << "the number is spent all the same";

    // With an empty bookmark folder, the path becomes "/temp/<key>_002.jpg": the second attempt,
    // numbered after the failed first.
    controller().WriteTBMDir(""); // the folder is not made here: "/temp" is the root's, and missing
    EXPECT_THAT(error_of([&] { controller().BookMark(); }), HasSubstr("/temp/" + m_key + "_002.jpg"));
}

// A key with a slash or a backslash throws an error naming ContentsKey, before any statement is
// sent or any number used. Both back ends are checked.
TEST_F(Snapshots, AKeyWithASeparatorIsRefusedBeforeAnythingHappens)
{
    for (const BackEndCase& back_end : { k_wmp, k_kinoplay }) {
        play(back_end);
        controller().WriteContentsKey("../../outside");
        EXPECT_THAT(error_of([&] { controller().BookMark(); }), HasSubstr("ContentsKey")) << back_end.name;
        controller().WriteContentsKey("a\\b");
        EXPECT_THAT(error_of([&] { controller().BookMark(); }), HasSubstr("ContentsKey")) << back_end.name;
        EXPECT_THAT(take_statements(), IsEmpty());
    }
    EXPECT_EQ(model().snapshot_counter(), 0);
}

// A 403 reply with nothing after the code starts no capture on either back end: nothing is drawn
// or raised, and no number is used.
TEST_F(Snapshots, ABookmarkCodeWithoutAValueIsIgnored)
{
    for (const BackEndCase& back_end : { k_wmp, k_kinoplay }) {
        play(back_end);
        FrameBlock block = place_frame({});
        int drawn = 0;
        form().draw_player_area = [&](ui::Control& area) {
            ++drawn;
            return image::Bitmap(area.width(), area.height());
        };
        deliver("403\r");
        m_clock.advance(500);
        tick();
        EXPECT_EQ(drawn, 0) << back_end.name;
        EXPECT_THAT(take_events(), IsEmpty()) << back_end.name;
        EXPECT_EQ(model().snapshot_counter(), 0) << back_end.name;
    }
}

// With Kinoplay, BookMark only sends the page's bookmark statement. The picture is taken from the
// shared block exactly 500 ms after the page's 403 reply: at 499 ms there is no file yet.
TEST_F(Snapshots, TheStreamingPlayerIsAskedAndItsFrameReadHalfASecondLater)
{
    play(k_kinoplay);
    form().draw_player_area = [](ui::Control&) -> image::Bitmap {
        ADD_FAILURE() << "a streamed picture never comes from the screen";
        return {};
    };
    controller().BookMark();
    EXPECT_THAT(take_statements(), ElementsAre("Kinoplay.Bookmark();NETOP.SendEvent('403', 'bookmark');"));

    FrameBlock block = place_frame({});
    deliver("403bookmark\r");
    m_clock.advance(499);
    EXPECT_FALSE(std::filesystem::exists(jpeg(1)));
    m_clock.advance(1);
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "BookmarkEvent", "61", jpeg(1) }));
    image::Bitmap picture = image::read_jpeg(jpeg(1));
    ASSERT_EQ(picture.width(), 32);
    ASSERT_EQ(picture.height(), 16);
    // The bounds leave room for JPEG losses on the blue pixels.
    EXPECT_GT(picture.pixel(5, 5).b, 200);
    EXPECT_LT(picture.pixel(5, 5).r, 60);

    std::vector<uint8_t> bitmap = base::read_file_bytes(m_folder / "cache/tuvi/Check.bmp");
    // A 54-byte BMP header plus 32 * 16 * 3 pixel bytes. The 96-byte rows need no padding. Byte 28
    // is the header's bit count.
    ASSERT_EQ(bitmap.size(), 54u + 32 * 16 * 3);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[28], 24);
}

TEST_F(Snapshots, AStreamedPictureWithoutItsFolderIsRefusedBeforeThePlayerIsAsked)
{
    play(k_kinoplay);
    std::filesystem::remove_all(m_folder / "bm" / "temp");
    // The missing temp folder is reported before the page is asked, so no page bookmark is made
    // without a picture.
    EXPECT_THAT(error_of([&] { controller().BookMark(); }), HasSubstr("bm/temp\" does not exist"));
    EXPECT_THAT(take_statements(), IsEmpty()) << "no bookmark that could only be lost";
}

// The second request comes 300 ms after the first. Both pictures are written by the time the first
// one's 500 ms are up, numbered in order of request.
TEST_F(Snapshots, TwoRequestsWithinTheWaitGiveTwoPictures)
{
    play(k_kinoplay);
    FrameBlock block = place_frame({});
    deliver("403bookmark\r");
    m_clock.advance(300);
    deliver("403bookmark\r");
    m_clock.advance(200); // the first request's wait is not put off by the second
    tick();
    EXPECT_THAT(take_events(),
        ElementsAre(RaisedEvent { "BookmarkEvent", "61", jpeg(1) }, RaisedEvent { "BookmarkEvent", "61", jpeg(2) }));
}

TEST_F(Snapshots, AThirtyTwoBitFrameWorksToo)
{
    play(k_kinoplay);
    // With 4 bytes per pixel the fill marks every fourth byte. The time 3000 ms is reported as
    // "3".
    FrameBlock block = place_frame({ .time_ms = 3000, .bits = 32, .width = 7, .height = 5 });
    page_bookmark();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "BookmarkEvent", "3", jpeg(1) }));
    EXPECT_EQ(image::read_jpeg(jpeg(1)).width(), 7);
}

// A reply without a block writes nothing and raises nothing, but uses number 1. Once one picture
// has been taken, a reply with no block repeats the last picture and its time under the next
// number.
TEST_F(Snapshots, AMissingBlockWritesNothingUntilAPictureWasTakenThenTheLastOneAgain)
{
    play(k_kinoplay);
    page_bookmark();
    EXPECT_THAT(take_events(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(jpeg(1)));

    {
        FrameBlock block = place_frame({});
        page_bookmark();
    }
    page_bookmark(); // the block is gone: the last picture and its time go again
    EXPECT_THAT(take_events(),
        ElementsAre(RaisedEvent { "BookmarkEvent", "61", jpeg(2) }, RaisedEvent { "BookmarkEvent", "61", jpeg(3) }));
    EXPECT_EQ(image::read_jpeg(jpeg(3)), image::read_jpeg(jpeg(2)));
}

TEST_F(Snapshots, AHeaderThatClaimsMorePixelsThanTheBlockHoldsIsNoPicture)
{
    play(k_kinoplay);
    // The header claims one byte more than the mapping holds, so no picture is made, though the
    // number is used.
    FrameBlock block = place_frame({ .size_cut = 1 });
    page_bookmark();
    EXPECT_THAT(take_events(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(jpeg(1)));
    EXPECT_EQ(model().snapshot_counter(), 1);
}

// Another program of the same user may cut the block short or keep its mutex: the capture must
// neither die of SIGBUS nor wait for good, and goes on as when there is no picture.
TEST_F(Snapshots, ABlockCutShortOrAMutexKeptByAnotherHolderIsNoPicture)
{
    // Each case spoils a fresh block in its own way. The first two truncate the mapping's backing
    // file below its header and pixel bytes. The third takes the mutex through the test's own
    // handle, so the capture cannot get it.
    struct Case {
        const char* name;
        std::function<void(FrameBlock&, const std::string& key)> spoil;
    };
    const Case cases[] = {
        { "cut within the pixels", [](FrameBlock&, const std::string& key) {
             ASSERT_EQ(::truncate(("/dev/shm/tuvi-" + std::to_string(getuid()) + "-map-" + key).c_str(), 300), 0);
         } },
        { "cut to nothing", [](FrameBlock&, const std::string& key) {
             ASSERT_EQ(::truncate(("/dev/shm/tuvi-" + std::to_string(getuid()) + "-map-" + key).c_str(), 0), 0);
         } },
        { "mutex kept", [](FrameBlock& block, const std::string&) { ASSERT_TRUE(block.mutex->try_lock()); } },
    };
    play(k_kinoplay);
    // No picture is ever taken, so every case uses one number and nothing is repeated: the counter
    // is expected to equal the case count so far.
    int counter = 0;
    for (const Case& c : cases) {
        FrameBlock block = place_frame({ .time_ms = 7000 });
        c.spoil(block, m_key);
        page_bookmark();
        ++counter;
        EXPECT_THAT(take_events(), IsEmpty()) << c.name << ": no picture was ever taken";
        EXPECT_FALSE(std::filesystem::exists(jpeg(counter))) << c.name;
        EXPECT_EQ(model().snapshot_counter(), counter) << c.name;
    }
}

// Sixty replies arrive at once. One capture is made and one request waits; the status reports the
// other 58 as dropped. Once the first batch is served, a new reply is handled normally.
TEST_F(Snapshots, ManyRequestsAtOnceMakeOneCaptureAndOneWaitingAndTheRestAreCounted)
{
    play(k_kinoplay);
    FrameBlock block = place_frame({});
    std::string burst;
    for (int i = 0; i < 60; ++i)
        burst += "403bookmark\r";
    deliver(burst);
    EXPECT_EQ(form().StatusCaption.caption(), base::format(player::text::k_bookmarks_dropped, 58));
    m_clock.advance(500);
    tick();
    EXPECT_THAT(take_events(),
        ElementsAre(RaisedEvent { "BookmarkEvent", "61", jpeg(1) }, RaisedEvent { "BookmarkEvent", "61", jpeg(2) }));
    EXPECT_FALSE(std::filesystem::exists(jpeg(3)));

    deliver("403bookmark\r");
    m_clock.advance(500);
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "BookmarkEvent", "61", jpeg(3) })) << "a later request is served";
}
