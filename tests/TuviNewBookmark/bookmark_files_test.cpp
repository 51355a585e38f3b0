/*
 * These tests cover the bookmark form's file side: saving to and loading from
 * onlinebm_<MediaID>.tbm in TBMDir, and extracting each record into TBMDir/temp. A file opens with
 * a 35-byte header: 32 bytes of fixed text and a three-digit count. Then come 27 bytes per record,
 * laid out as all the nine-digit picture sizes, then all the times in ms, then all the text
 * lengths. The pictures follow, each followed by its text. The fixture builds a control the way a
 * page does (TBMDir, then MediaID), and ManualLoop runs the form's posted work when its clock
 * advances. FileSizeLimit makes a save fail part way through.
 */
#include "TuviNewBookmark/form.h"
#include "TuviNewBookmark/bookmark_paths.h"
#include "TuviNewBookmark/tbm_format.h"
#include "platform/base/error.h"
#include "tests/TuviNewBookmark/bookmark_test_support.h"
#include "tests/support/error_of.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tuvi;
using namespace tuvi::bookmark;
using namespace tuvi::test;
using testing::HasSubstr;

namespace {

// These 32 bytes open every .tbm file, and the three-digit count starts right after them at offset
// 32. The bytes are compared as they stand.
const std::string k_header_text = "Kinoplay Online bookmark TBM\xC6\xC4\xC0\xCF";

// Copies `length` bytes starting at `from`. The caller keeps the range inside `bytes`.
std::string text_of(const Bytes& bytes, size_t from, size_t length)
{
    return std::string(bytes.begin() + from, bytes.begin() + from + length);
}

// Keeps every file this process writes under `bytes` long while it lives, so that a save can
// be made to fail half-way, as on a full disk.
class FileSizeLimit {
public:
    // Saves the current limit and the SIGXFSZ handler before changing either. With SIGXFSZ
    // ignored, a write past the limit fails with an error instead of ending the process. Only the
    // soft limit is lowered; the hard limit is kept.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { bytes, m_saved.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no write can pass the limit while the old
    // handler is back in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }

private:
    rlimit m_saved {};
    void (*m_saved_handler)(int) { nullptr };
};

class BookmarkFilesTest : public testing::Test {
protected:
    // A control on the test's bookmark folder and lecture, as a page would set it up.
    std::unique_ptr<TTuviBookmarkControl> make_control(const std::string& media_id = "lecture7")
    {
        // TBMDir goes first, because setting it makes its temp folder, and the file name is then
        // formed from the folder and MediaID.
        auto control = std::make_unique<TTuviBookmarkControl>();
        control->set_TBMDir(folder.path().string());
        control->set_MediaID(media_id);
        return control;
    }

    // Pictures a.jpg, b.jpg... of distinct sizes and shades, added at 1, 2, 3... seconds.
    std::vector<Bytes> add_pictures(TTuviBookmarkControl& to, int count)
    {
        // For example, i = 2 gives c.jpg at 3000 ms. The bytes read back are returned so that
        // tests can compare the extracted files with them.
        std::vector<Bytes> pictures;
        for (int i = 0; i < count; ++i) {
            std::string name = std::string(1, static_cast<char>('a' + i)) + ".jpg";
            std::string path = picture_file(folder, name, 700 + 100 * i, static_cast<uint8_t>(0x20 * i));
            pictures.push_back(read_bytes(path));
            to.BookMark(path, (i + 1) * 1000);
        }
        return pictures;
    }

    // The file that a control with MediaID "lecture7" saves to.
    std::filesystem::path bookmark_file() const { return folder.path() / "onlinebm_lecture7.tbm"; }
    // Where a load extracts pictures and text.
    std::filesystem::path temp(const std::string& name) const { return folder.path() / "temp" / name; }

    ManualLoop loop;
    TempFolder folder;
    // This member is declared after `folder`, so make_control finds the folder already made.
    std::unique_ptr<TTuviBookmarkControl> control = make_control();
};

}

TEST_F(BookmarkFilesTest, SavingTwoBookmarksWritesTheDocumentedFile)
{
    Bytes first = jpeg_of_size(12'345, 0x10);
    Bytes second = jpeg_of_size(6'789, 0x90);
    write_bytes(folder / "first.jpg", first);
    write_bytes(folder / "second.jpg", second);
    control->BookMark(folder / "first.jpg", 61'000);
    control->BookMark(folder / "second.jpg", 3'723'000);

    control->SaveBookMark();

    Bytes file = read_bytes(bookmark_file());
    // 89 header bytes (35 + 27 × 2), then 12'345 and 6'789 picture bytes: 19'223 in all.
    ASSERT_EQ(file.size(), 19'223u);
    // Each field is nine digits, zero-padded: the two sizes, then the two times (61'000 and
    // 3'723'000 ms), then two empty text lengths.
    EXPECT_EQ(text_of(file, 0, 89),
        k_header_text + "002" + "000012345" + "000006789" + "000061000" + "003723000" + "000000000" + "000000000");
    EXPECT_EQ(Bytes(file.begin() + 89, file.begin() + 89 + 12'345), first);
    EXPECT_EQ(Bytes(file.begin() + 89 + 12'345, file.end()), second);
    EXPECT_EQ(control->BMFile(), bookmark_file().string());
    EXPECT_EQ(control->BookmarkCount(), 2);
}

TEST_F(BookmarkFilesTest, AnEmptyListSavesAHeaderThatLoadsNothing)
{
    control->SaveBookMark();
    // 35 bytes: the 32 fixed bytes and the count "000".
    EXPECT_EQ(read_bytes(bookmark_file()).size(), 35u);
    EXPECT_EQ(control->BookmarkCount(), 0);

    auto reader = make_control();
    // A load that gives up leaves BMFile as it was, which "kept" makes visible.
    reader->set_BMFile("kept");
    reader->LoadBookMark();
    EXPECT_EQ(reader->BMSlotCount(), 0);
    EXPECT_EQ(reader->BMFile(), "kept") << "a file under 100 bytes is not even opened for loading";
    EXPECT_FALSE(reader->BMLoaded());
}

TEST_F(BookmarkFilesTest, DeletedSlotsAndVanishedPicturesAreLeftOutOfTheFile)
{
    std::vector<Bytes> pictures = add_pictures(*control, 4);
    std::vector<TfrmBM*> tiles = tiles_of(*control);
    // Clicking Image1 of the second tile deletes that slot once the loop runs its posted work. The
    // count reads 3 afterwards, before any explicit save.
    click(*control, tiles[1]->Image1);
    loop.clock.advance(0);
    EXPECT_EQ(control->BookmarkCount(), 3);
    // A slot whose picture file no longer exists is left out of the next save.
    std::filesystem::remove(folder / "d.jpg");

    control->SaveBookMark();

    EXPECT_EQ(control->BookmarkCount(), 2);
    // The slot for d.jpg is kept in the list even though its picture went missing.
    EXPECT_EQ(control->BMImages()[3], folder / "d.jpg") << "the slot itself stays";
    auto reader = make_control();
    reader->LoadBookMark();
    ASSERT_EQ(reader->BMSlotCount(), 2);
    EXPECT_EQ(reader->BMTimes()[0], 1000);
    EXPECT_EQ(reader->BMTimes()[1], 3000);
    // The records are renumbered in the new file: c.jpg becomes its second record, so it is
    // extracted as onlineimage2.jpg.
    EXPECT_EQ(read_bytes(temp("onlineimage2.jpg")), pictures[2]);
}

TEST_F(BookmarkFilesTest, LoadingExtractsEachPictureInFileOrderAndAddsItsTile)
{
    std::vector<Bytes> pictures = add_pictures(*control, 3);
    control->SaveBookMark();

    auto reader = make_control();
    reader->LoadBookMark();

    EXPECT_TRUE(reader->BMLoaded());
    EXPECT_EQ(reader->BookmarkCount(), 3);
    EXPECT_EQ(reader->BMFile(), bookmark_file().string());
    ASSERT_EQ(tiles_of(*reader).size(), 3u);
    for (int i = 0; i < 3; ++i) {
        std::filesystem::path extracted = temp("onlineimage" + std::to_string(i + 1) + ".jpg");
        EXPECT_EQ(read_bytes(extracted), pictures[i]) << i;
        EXPECT_EQ(reader->BMImages()[i], extracted.string());
        EXPECT_EQ(reader->BMTimes()[i], (i + 1) * 1000);
        // A time of 1000 ms is shown as "0:00:01 ", hours, minutes and seconds with a trailing
        // space.
        EXPECT_EQ(tiles_of(*reader)[i]->TimeLabel.caption(), "0:00:0" + std::to_string(i + 1) + " ");
    }
    // No record carries text, so no text file is written.
    EXPECT_FALSE(std::filesystem::exists(temp("onlinebm.txt")));
}

TEST_F(BookmarkFilesTest, ARecordsTextGoesToTheTextFileAndTheNextPictureFollowsIt)
{
    Bytes first = jpeg_of_size(800, 0x30);
    Bytes second = jpeg_of_size(900, 0xA0);
    std::string text = "\xB8\xDE\xB8\xF0 memo"; // "메모 memo"
    // The text is 9 bytes (4 + " memo"), so one digit after eight zeros fills the first record's
    // nine-digit text-length field; a longer text would need its own padding.
    std::string header = k_header_text + "002" + "000000800" + "000000900" + "000005000" + "000007000"
        + "00000000" + std::to_string(text.size()) + "000000000";
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), text.begin(), text.end());
    file.insert(file.end(), second.begin(), second.end());
    write_bytes(bookmark_file(), file);

    control->LoadBookMark();

    // The text between the pictures goes to onlinebm.txt, and the second picture is read from
    // after it intact.
    EXPECT_EQ(read_bytes(temp("onlinebm.txt")), Bytes(text.begin(), text.end()));
    EXPECT_EQ(read_bytes(temp("onlineimage2.jpg")), second);
    EXPECT_EQ(control->BMSlotCount(), 2);
}

TEST_F(BookmarkFilesTest, AFileOfAnotherKindLoadsNothingAndCountsZero)
{
    add_pictures(*control, 2);
    control->SaveBookMark();
    Bytes file = read_bytes(bookmark_file());
    // Overwriting the first 8 bytes makes the fixed header text no longer match.
    std::copy_n("Kinoview", 8, file.begin());
    write_bytes(bookmark_file(), file);

    auto reader = make_control();
    reader->LoadBookMark();

    EXPECT_EQ(reader->BookmarkCount(), 0);
    // BMFile is set to the path even though nothing is loaded.
    EXPECT_EQ(reader->BMFile(), bookmark_file().string());
    EXPECT_EQ(reader->BMSlotCount(), 0);
    EXPECT_FALSE(reader->BMLoaded());
}

TEST_F(BookmarkFilesTest, LoadingWithoutAFileOnlyClearsTheLoadedMark)
{
    add_pictures(*control, 1);
    control->SaveBookMark();
    control->LoadBookMark();
    ASSERT_TRUE(control->BMLoaded());

    // No file exists for the new MediaID. BMLoaded is cleared, and BMFile and the count stay as
    // they were.
    control->set_MediaID("another");
    control->LoadBookMark();

    EXPECT_FALSE(control->BMLoaded());
    EXPECT_EQ(control->BMFile(), bookmark_file().string());
    EXPECT_EQ(control->BookmarkCount(), 1);
}

TEST_F(BookmarkFilesTest, LoadingTwiceShowsEveryBookmarkTwiceAndThenEveryAddSaves)
{
    add_pictures(*control, 2);
    control->SaveBookMark();

    auto reader = make_control();
    reader->LoadBookMark();
    // A second load appends the same records again. Temporary pictures are numbered from 1 on each
    // load, so both loads point at the same extracted files.
    reader->LoadBookMark();

    EXPECT_EQ(tiles_of(*reader).size(), 4u);
    EXPECT_EQ(reader->BMImages()[2], temp("onlineimage1.jpg").string()) << "the second load rewrites the same files";
    EXPECT_EQ(reader->BookmarkCount(), 2);
    // After a load, each BookMark saves the file: the 4 slots shown plus the new one give a count
    // of 5.
    reader->BookMark(picture_file(folder, "new.jpg"), 9000);
    EXPECT_EQ(reader->BookmarkCount(), 5) << "each add after a load writes the file";
}

TEST_F(BookmarkFilesTest, ATruncatedFileLoadsTheRecordsBeforeTheCut)
{
    add_pictures(*control, 3);
    control->SaveBookMark();
    Bytes file = read_bytes(bookmark_file());
    // Cutting 10 bytes removes the end of the last picture. The count read from the header is
    // still 3, but only the two whole records become slots.
    file.resize(file.size() - 10);
    write_bytes(bookmark_file(), file);

    auto reader = make_control();
    reader->LoadBookMark();

    EXPECT_EQ(reader->BookmarkCount(), 3);
    EXPECT_EQ(reader->BMSlotCount(), 2);
    EXPECT_TRUE(reader->BMLoaded());
}

TEST_F(BookmarkFilesTest, ARecordWithoutAUsableTemporaryPictureGetsNoTileAndTheRestLineUp)
{
    std::vector<Bytes> pictures = add_pictures(*control, 4);
    control->SaveBookMark();
    // A folder with the second record's temporary name cannot be replaced by a file, so record 2
    // cannot be extracted.
    std::filesystem::create_directory(temp("onlineimage2.jpg")); // cannot be created as a file
    Bytes file = read_bytes(bookmark_file());
    // The pictures start after the 35-byte header and 27 × 4 record bytes (143 in all), and the
    // third picture comes after the first two.
    size_t third_picture = 35 + 27 * 4 + pictures[0].size() + pictures[1].size();
    // JPEG data begins FF D8, so changing the second byte makes record 3 fail as a picture.
    file[third_picture + 1] = 0x00; // no longer a JPEG
    write_bytes(bookmark_file(), file);

    auto reader = make_control();
    reader->LoadBookMark();

    // Records 2 and 3 get no slot. Records 1 and 4 line up as slots 0 and 1, and record 4 keeps
    // its own temporary number.
    EXPECT_EQ(reader->BMSlotCount(), 2);
    EXPECT_EQ(reader->BMTimes()[0], 1000);
    EXPECT_EQ(reader->BMTimes()[1], 4000);
    EXPECT_EQ(read_bytes(temp("onlineimage4.jpg")), pictures[3]);
    EXPECT_TRUE(reader->BMLoaded());
}

TEST_F(BookmarkFilesTest, ALoadAddsRecordsOnlyUntilTheSlotsAreUsed)
{
    add_pictures(*control, 3);
    control->SaveBookMark();
    auto reader = make_control();
    std::string path = picture_file(folder, "filler.jpg");
    // 255 fillers leave one of the 256 slots free, so the load adds only the file's first record
    // (1000 ms).
    for (int i = 0; i < 255; ++i)
        reader->BookMark(path, 0);

    reader->LoadBookMark();

    EXPECT_EQ(reader->BMSlotCount(), 256);
    EXPECT_EQ(reader->BMTimes()[255], 1000);
    EXPECT_EQ(reader->BookmarkCount(), 3);
}

TEST_F(BookmarkFilesTest, TheWriterKeepsToTheFirst255LiveSlots)
{
    // 256 slots are more than the three-digit count allows, so only the first 255 live ones are
    // written.
    std::string path = picture_file(folder, "snap.jpg", 900);
    for (int i = 0; i < 256; ++i)
        control->BookMark(path, i * 1000);

    control->SaveBookMark();

    EXPECT_EQ(control->BookmarkCount(), 255);
    Bytes file = read_bytes(bookmark_file());
    EXPECT_EQ(text_of(file, 32, 3), "255");
    // 35 + 27 × 255 + 900 × 255 = 236'420 bytes.
    EXPECT_EQ(file.size(), 35 + 27 * 255 + 900 * 255u);
}

TEST_F(BookmarkFilesTest, AFailedSaveKeepsThePreviousFileWhole)
{
    add_pictures(*control, 1);
    control->SaveBookMark();
    Bytes saved = read_bytes(bookmark_file());
    // The 30'000-byte picture makes the next save outgrow the 20'000-byte limit part way through.
    control->BookMark(picture_file(folder, "big.jpg", 30'000), 5000);

    {
        FileSizeLimit limit(20'000);
        EXPECT_THROW(control->SaveBookMark(), base::Error);
    }

    EXPECT_EQ(read_bytes(bookmark_file()), saved);
    EXPECT_EQ(control->BookmarkCount(), 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_THAT(entry.path().filename().string(), testing::Not(HasSubstr(".saving"))) << "nothing left behind";
}

TEST_F(BookmarkFilesTest, ASaveIntoAMissingFolderSaysWhichFileAndWhy)
{
    // The folder exists when it is set, which makes its temp folder, and is then removed before
    // the save.
    control->set_TBMDir(folder / "gone");
    std::filesystem::remove_all(folder.path() / "gone");
    try {
        control->SaveBookMark();
        FAIL() << "the save went through";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr(folder / "gone/onlinebm_lecture7.tbm"));
        EXPECT_THAT(error.utf8(), HasSubstr("No such file or directory"));
    }
}

TEST_F(BookmarkFilesTest, SettingTheFolderMakesItsTempFolderWithEveryMissingLevel)
{
    // The doubled separator is accepted, and every missing level is made down to temp.
    control->set_TBMDir(folder / "a//b/c");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a/b/c/temp"));
    control->set_TBMDir(folder / "a/b/c"); // all there already
    EXPECT_EQ(control->TBMDir(), folder / "a/b/c");
}

TEST_F(BookmarkFilesTest, TheFilesAreNamedFromTheFolderAndTheLecture)
{
    // An empty folder throws instead of meaning the root. An empty MediaID still gives a name,
    // onlinebm_.tbm.
    EXPECT_EQ(bookmark_file_path("/bm", "lecture7"), "/bm/onlinebm_lecture7.tbm");
    EXPECT_THROW(bookmark_file_path("", "x"), base::Error) << "an empty folder is not the root";
    EXPECT_EQ(bookmark_file_path("/bm", ""), "/bm/onlinebm_.tbm");
    EXPECT_EQ(temp_picture_path("/bm", 12), "/bm/temp/onlineimage12.jpg");
    EXPECT_EQ(temp_text_path("/bm"), "/bm/temp/onlinebm.txt");

    // The MediaID bytes are converted before they become part of the file name, so the name on
    // disk holds bytes different from the ones passed here.
    auto korean = make_control("\xB0\xAD\xC0\xC7"); // "강의"
    add_pictures(*korean, 1);
    korean->SaveBookMark();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "onlinebm_\xEA\xB0\x95\xEC\x9D\x98.tbm"))
        << "the file system sees the name in UTF-8";
}

TEST_F(BookmarkFilesTest, AMediaIdThatWouldLeadOutOfTheFolderIsRefused)
{
    // Path separators of either kind, the names "." and "..", and an embedded NUL are refused, and
    // MediaID keeps its previous value each time.
    for (const std::string& refused : std::vector<std::string> { "../x", "a/b", "a\\b", ".", "..", std::string("a\0b", 3) }) {
        EXPECT_THROW(control->set_MediaID(refused), base::Error) << refused;
        EXPECT_EQ(control->MediaID(), "lecture7");
    }
    // Dots inside a longer name, spaces and the empty name are accepted as they are.
    for (const std::string accepted : { "...", "a.b", "lecture 7", "" }) {
        control->set_MediaID(accepted);
        EXPECT_EQ(control->MediaID(), accepted);
    }
}

TEST_F(BookmarkFilesTest, AnEmptyFolderIsNoBookmarkFolder)
{
    // The reproducer wrote /temp and /onlinebm_.tbm at the root of the file system.
    std::string media_id = "empty-folder-" + std::to_string(getpid());
    // The process id keeps this MediaID apart from other runs, so the check for a file at the root
    // is not fooled by one of them.
    control->set_MediaID(media_id);
    std::string picture = picture_file(folder, "a.jpg");
    // With TBMDir empty, save, load and BookMark each throw the same message. Nothing is written
    // at the root and no slot is added.
    control->set_TBMDir("");
    const std::function<void()> operations[] = {
        [&] { control->SaveBookMark(); },
        [&] { control->LoadBookMark(); },
        [&] { control->BookMark(picture, 1000); },
    };
    for (const auto& operation : operations)
        EXPECT_THAT(error_of(operation), HasSubstr("TBMDir is empty: set it to the folder"));
    EXPECT_FALSE(std::filesystem::exists("/onlinebm_" + media_id + ".tbm"));
    EXPECT_EQ(control->BMSlotCount(), 0);
}

TEST_F(BookmarkFilesTest, APictureThatIsNoFileOrTooLargeIsRefusedAtOnce)
{
    std::filesystem::path pipe = folder / "pipe.jpg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Bytes large = jpeg_of_size(700);
    // The JPEG start is kept, and 'x' bytes pad the file to one byte over the limit.
    large.resize(image::Bitmap::max_file_bytes + 1, 'x');
    std::filesystem::path too_large = folder / "large.jpg";
    write_bytes(too_large, large);
    const std::pair<std::string, std::string> refused[] = {
        // The reproducer: a page's bookmark.BookMark("/dev/zero", 5) read on for ever.
        { "/dev/zero", "it is a device, not a file" },
        { pipe.string(), "it is a pipe or socket, not a file" },
        { too_large.string(), "it is larger than 64 MB" },
    };
    // Each picture is refused before any reading, with an error that names the file and the
    // reason.
    for (const auto& [file, reason] : refused) {
        std::string error = error_of([&] { control->BookMark(file, 5); });
        EXPECT_THAT(error, HasSubstr(file));
        EXPECT_THAT(error, HasSubstr(reason));
    }
    EXPECT_EQ(control->BMSlotCount(), 0);
}

TEST_F(BookmarkFilesTest, ASaveKeepsTheFilesPermissionsAndLeavesNoOtherFile)
{
    add_pictures(*control, 1);
    control->SaveBookMark();
    // The permissions are narrowed after the first save. The second save must keep them on the
    // file it leaves behind.
    chmod(bookmark_file().c_str(), 0600);
    add_pictures(*control, 2);
    control->SaveBookMark();
    struct stat status {};
    stat(bookmark_file().c_str(), &status);
    // Only the permission bits are compared, not the file type bits.
    EXPECT_EQ(status.st_mode & 07777, mode_t(0600));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_THAT(entry.path().filename().string(), testing::Not(HasSubstr(".saving")));
}
