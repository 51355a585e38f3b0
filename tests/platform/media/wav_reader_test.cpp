// The WAV reader: the files it reads, and a message naming the file and the reason for each it
// refuses.

#include "platform/media/wav_reader.h"

#include "platform/base/error.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>

#include <sndfile.h>

using namespace tuvi;
using testing::HasSubstr;

namespace {

// A second of silence at 8000 Hz in one channel, in libsndfile's `format`.
std::string write_sound(test::TempFolder& folder, const std::string& name, int format)
{
    const std::string path = (folder / name).string();
    SF_INFO info {};
    info.format = format;
    info.channels = 1;
    info.samplerate = 8000;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> silence(8000);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(file);
    return path;
}

}

TEST(WavReader, ReadsEightAndSixteenBitLittleEndianPcm)
{
    test::TempFolder folder;
    for (const auto& [format, bits] : { std::pair { SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8 },
             std::pair { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16 }, std::pair { SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 16 } }) {
        media::WavReader reader(write_sound(folder, "sound.wav", format));
        EXPECT_EQ(reader.bits_per_sample(), bits) << format;
        EXPECT_EQ(reader.frames(), 8000) << format;
    }
}

TEST(WavReader, RefusesEveryOtherFileSayingWhy)
{
    struct Case {
        const char* what;
        int format;
        const char* reason;
    };
    const Case cases[] = {
        { "an AIFF file", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "is not a WAV file" },
        { "a big-endian (RIFX) file", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, "big-endian (RIFX)" },
        { "24-bit samples", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "holds 24-bit PCM" },
        { "32-bit samples", SF_FORMAT_WAV | SF_FORMAT_PCM_32, "holds 32-bit PCM" },
        { "float samples", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "holds 32-bit float samples" },
        { "double samples", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "holds 64-bit float samples" },
        { "u-law samples", SF_FORMAT_WAV | SF_FORMAT_ULAW, "holds u-law samples" },
        { "A-law samples", SF_FORMAT_WAV | SF_FORMAT_ALAW, "holds A-law samples" },
        { "IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, "holds compressed or non-PCM samples" },
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = write_sound(folder, "refused.snd", c.format);
        try {
            media::WavReader reader(path);
            ADD_FAILURE() << c.what << " was read";
        } catch (const base::Error& error) {
            EXPECT_THAT(error.utf8(), HasSubstr(c.reason)) << c.what;
            EXPECT_THAT(error.utf8(), HasSubstr(path)) << c.what;
        }
    }

    const std::string text = folder.write("notes.wav", "not a sound at all").string();
    try {
        media::WavReader reader(text);
        ADD_FAILURE() << "a text file was read";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("cannot read '" + text + "'"));
    }
}
