#include "TuviNewBookmark/tbm_format.h"
#include "TuviNewBookmark/tbm_reader.h"
#include "TuviNewBookmark/tbm_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi::bookmark;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string k_header_text = "Kinoplay Online bookmark TBM\xC6\xC4\xC0\xCF";

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string text_of(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// A file as another writer might make it: a count, columns given as texts, then the payload.
Bytes file_of(const std::string& count, const std::vector<std::string>& fields, const Bytes& payload)
{
    std::string text = k_header_text + count;
    for (const std::string& field : fields)
        text += field;
    Bytes file = bytes_of(text);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

}

TEST(TbmWriter, TwoBookmarksGiveTheDocumentedBytes)
{
    Bytes first = pattern(12'345, 1);
    Bytes second = pattern(6'789, 2);
    std::vector<TbmEntry> entries { { first, 61'000 }, { second, 3'723'000 } };

    Bytes file = write_tbm(entries);

    ASSERT_EQ(file.size(), 19'223u);
    EXPECT_EQ(text_of(std::span(file).first(89)),
        k_header_text + "002" + "000012345" + "000006789" + "000061000" + "003723000" + "000000000" + "000000000");
    EXPECT_TRUE(std::equal(first.begin(), first.end(), file.begin() + 89));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), file.begin() + 89 + 12'345));
}

TEST(TbmWriter, AnEmptyListIsAHeaderAloneThatReadersIgnore)
{
    Bytes file = write_tbm({});
    EXPECT_EQ(text_of(file), k_header_text + "000");
    EXPECT_EQ(file.size(), 35u);
    EXPECT_FALSE(read_tbm(file));
}

TEST(TbmWriter, TimesAreSignedNineCharacterFieldsAndComeBackAsWritten)
{
    struct Case {
        int32_t time_ms;
        std::string field;
        int32_t read_back;
    };
    const Case cases[] = {
        { 0, "000000000", 0 },
        { -1, "-00000001", -1 },
        { 999'999'999, "999999999", 999'999'999 },
        { -99'999'999, "-99999999", -99'999'999 },
        // Beyond a field's reach: the nearest value it can hold, never a tenth character.
        { 2'147'483'647, "999999999", 999'999'999 },
        { -2'147'483'647 - 1, "-99999999", -99'999'999 },
    };
    Bytes picture = pattern(100, 3);
    for (const Case& c : cases) {
        std::vector<TbmEntry> entries { { picture, c.time_ms } };
        Bytes file = write_tbm(entries);
        EXPECT_EQ(text_of(std::span(file).subspan(44, 9)), c.field) << c.time_ms;
        std::optional<TbmContents> contents = read_tbm(file);
        ASSERT_TRUE(contents);
        ASSERT_EQ(contents->records.size(), 1u);
        EXPECT_EQ(contents->records[0].time_ms, c.read_back);
    }
}

TEST(TbmWriter, WritesAtMost255Records)
{
    Bytes picture = pattern(3, 4);
    std::vector<TbmEntry> entries(300, TbmEntry { picture, 1000 });
    entries[254].time_ms = 254'000;

    std::optional<TbmContents> contents = read_tbm(write_tbm(entries));

    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->count, 255);
    ASSERT_EQ(contents->records.size(), 255u);
    EXPECT_EQ(contents->records.back().time_ms, 254'000);
}

TEST(TbmReader, ReadsRecordsInFileOrderWithTheirTexts)
{
    Bytes payload = bytes_of("PICTURE-ONE.....................................................");
    Bytes text = bytes_of("note");
    Bytes second = bytes_of("SECOND");
    payload.insert(payload.end(), text.begin(), text.end());
    payload.insert(payload.end(), second.begin(), second.end());
    Bytes file = file_of("002", { "000000064", "000000006", "000061000", "-00000001", "000000004", "000000000" }, payload);

    std::optional<TbmContents> contents = read_tbm(file);

    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->count, 2);
    ASSERT_EQ(contents->records.size(), 2u);
    EXPECT_EQ(text_of(contents->records[0].picture), text_of(std::span(payload).first(64)));
    EXPECT_EQ(contents->records[0].time_ms, 61'000);
    EXPECT_EQ(text_of(contents->records[0].text), "note");
    EXPECT_EQ(text_of(contents->records[1].picture), "SECOND") << "the next picture starts right after the text";
    EXPECT_EQ(contents->records[1].time_ms, -1);
    EXPECT_TRUE(contents->records[1].text.empty());
}

TEST(TbmReader, FilesUnder100BytesAreIgnored)
{
    // One record whose picture is 37 bytes: 35 + 27 + 37 = 99 bytes.
    Bytes file = file_of("001", { "000000037", "000001000", "000000000" }, pattern(37, 5));
    ASSERT_EQ(file.size(), 99u);
    EXPECT_FALSE(read_tbm(file));
    file.push_back('x');
    EXPECT_TRUE(read_tbm(file));
}

TEST(TbmReader, AHeaderThatIsNotTbmCountsZeroAndReadsNothing)
{
    Bytes file = write_tbm(std::vector<TbmEntry> { { pattern(200, 6), 5000 } });
    std::copy_n("Kinoplax", 8, file.begin());

    std::optional<TbmContents> contents = read_tbm(file);

    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->count, 0);
    EXPECT_TRUE(contents->records.empty());
}

TEST(TbmReader, ReadsTheCountTheWayTheFormatSpellsIt)
{
    struct Case {
        std::string count;
        int32_t expected;
    };
    const Case cases[] = { { "001", 1 }, { " 01", 1 }, { "+01", 1 }, { "1xx", 1 }, { "000", 0 }, { "-01", -1 },
        { "abc", 0 }, { "   ", 0 } };
    for (const Case& c : cases) {
        Bytes file = file_of(c.count, { "000000100", "000001000", "000000000" }, pattern(100, 7));
        std::optional<TbmContents> contents = read_tbm(file);
        ASSERT_TRUE(contents) << c.count;
        EXPECT_EQ(contents->count, c.expected) << c.count;
        EXPECT_EQ(contents->records.size(), c.expected > 0 ? 1u : 0u) << c.count;
    }
}

// A file that lies or stops short: the reader keeps the records before the first bad one and
// never reads past the end.
TEST(TbmReader, StopsAtTheFirstRecordThatIsNotWhollyThere)
{
    const std::vector<std::string> good { "000000040", "000000050", "000001000", "000002000", "000000000", "000000000" };
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        size_t payload;
        size_t records;
    };
    const Case cases[] = {
        { "both whole", good, 90, 2 },
        { "second picture cut short", good, 89, 1 },
        { "first picture cut short", good, 39, 0 },
        { "negative picture length", { "000000040", "-00000050", "000001000", "000002000", "000000000", "000000000" }, 90, 1 },
        { "negative text length", { "000000040", "000000050", "000001000", "000002000", "-00000001", "000000000" }, 90, 0 },
        { "text runs past the end", { "000000040", "000000050", "000001000", "000002000", "000000000", "000000001" }, 90, 1 },
        { "digits then other characters", { "000000040", "00000005x", "000001000", "000002000", "000000000", "000000000" }, 90, 2 },
        { "length that is no number", { "000000040", "xxxxxxxxx", "000001000", "000002000", "000000000", "000000000" }, 90, 1 },
        { "huge length", { "000000040", "999999999", "000001000", "000002000", "000000000", "000000000" }, 90, 1 },
    };
    for (const Case& c : cases) {
        Bytes file = file_of("002", c.fields, pattern(c.payload, 8));
        std::optional<TbmContents> contents = read_tbm(file);
        ASSERT_TRUE(contents) << c.what;
        EXPECT_EQ(contents->count, 2) << c.what;
        EXPECT_EQ(contents->records.size(), c.records) << c.what;
    }
}

TEST(TbmReader, ACountBeyondTheColumnsThereReadsNothing)
{
    // 999 records announced: the columns alone would need 26,973 bytes.
    Bytes file = file_of("999", { "000000010", "000000010", "000000010" }, pattern(200, 9));
    std::optional<TbmContents> contents = read_tbm(file);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->count, 999);
    EXPECT_TRUE(contents->records.empty());
}

TEST(TbmReader, ReadsCountsAbove255Whole)
{
    std::vector<std::string> fields;
    for (int column = 0; column < 3; ++column)
        for (int i = 0; i < 300; ++i)
            fields.push_back(column == 0 ? "000000001" : column == 1 ? "000000000" : "000000000");
    fields[300 + 299] = "000299000";
    Bytes file = file_of("300", fields, pattern(300, 10));

    std::optional<TbmContents> contents = read_tbm(file);

    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->records.size(), 300u);
    EXPECT_EQ(contents->records.back().time_ms, 299'000);
}
