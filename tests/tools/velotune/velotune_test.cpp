/*
 * Checks velotune against in-process stretch routines and against its command line. Each stretch
 * test writes a tone, runs the program and reads both files back. It then turns the samples into
 * routine bytes with filter_bytes and feeds them through TimeScaleState or SimilarityStretch, in
 * buffers of the size velotune used. The written output must match that result byte for byte over
 * their common length and must have the input length divided by the rate. Other tests cover
 * refusals, the choice of format by extension, help, version and the default buffer size.
 */
#include "speedfilter/timescale/similarity_stretch.h"
#include "speedfilter/timescale/time_scale_state.h"
#include "tests/tools/velotune/velotune_process.h"
#include "tools/velotune/stretch_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace tuvi::test;
using testing::HasSubstr;
using tuvi::timescale::StretchResult;
using tuvi::timescale::SimilarityStretch;
using tuvi::timescale::TimeScaleState;
using tuvi::velotune::Quality;

namespace {

// What a routine gives for the bytes fed in buffers of buffer_frames, all of it.
template <typename Routine>
std::vector<std::uint8_t> stretched_by(Routine& state, const std::vector<std::uint8_t>& data, int channels, int bits,
    double rate, std::size_t buffer_frames)
{
    // Bytes per frame: 2 channels of 16 bits make 4, and 1 channel of 8 bits makes 1.
    const std::size_t frame_bytes = static_cast<std::size_t>(channels * bits / 8);
    state.SetRate(rate);
    std::vector<std::uint8_t> result;
    // One output buffer, sized once for a full input buffer after the rate is set and reused for
    // every chunk.
    std::vector<std::uint8_t> output(state.OutputFramesNeeded(buffer_frames) * frame_bytes);
    // The data goes in chunks of buffer_frames frames, and the last chunk may be shorter. For
    // example, 1500 mono 16-bit frames with 4410-frame buffers make a single chunk of 3000 bytes.
    for (std::size_t at = 0; at < data.size(); at += buffer_frames * frame_bytes) {
        const std::size_t size = std::min(buffer_frames * frame_bytes, data.size() - at);
        const auto input = std::span(data).subspan(at, size);
        const auto stretch = state.StretchSamples(channels, bits, input, output);
        // Unchanged means the routine left this chunk as it was, so the input bytes themselves are
        // appended.
        if (stretch.result == StretchResult::Unchanged)
            result.insert(result.end(), input.begin(), input.end());
        else
            result.insert(result.end(), output.begin(), output.begin() + stretch.output_bytes);
    }
    return result;
}

// What the speed filter's routine, or the higher-quality one, gives for the file's bytes.
std::vector<std::uint8_t> stretched(const std::vector<std::uint8_t>& data, int channels, int bits, double rate,
    std::size_t buffer_frames, int sample_rate, Quality quality)
{
    if (quality == Quality::high) {
        SimilarityStretch routine;
        // SimilarityStretch is given the sample rate before stretching; TimeScaleState is given
        // none.
        routine.SetSampleRate(sample_rate);
        return stretched_by(routine, data, channels, bits, rate, buffer_frames);
    }
    TimeScaleState routine;
    return stretched_by(routine, data, channels, bits, rate, buffer_frames);
}

int bits_of(int format)
{
    const int coding = format & SF_FORMAT_SUBMASK;
    // 24-bit and float codings count as 16, the width of the shorts they are read as.
    return coding == SF_FORMAT_PCM_U8 || coding == SF_FORMAT_PCM_S8 ? 8 : 16;
}

// The output is the routine's, byte for byte, until the carried tail begins, and as long as the
// input divided by the rate.
void expect_whole_stretch(const Sound& in, const Sound& out, double rate, std::size_t buffer_frames,
    const std::string& name, Quality quality = Quality::standard)
{
    const int bits = bits_of(in.format);
    // The expected length is the input divided by the rate, rounded. For example, 352800 frames at
    // 0.8 give 441000, and 1500 at 8 give 187.5, which rounds to 188.
    EXPECT_EQ(out.frames, std::llround(static_cast<double>(in.frames) / rate)) << name;
    const std::vector<std::uint8_t> routine
        = stretched(filter_bytes(in, bits), in.channels, bits, rate, buffer_frames, in.sample_rate, quality);
    const std::vector<std::uint8_t> written = filter_bytes(out, bits);
    // Either side may be longer: the written file ends with the carried tail, and the routine can
    // run past the stated length. So only the common prefix is compared.
    const std::size_t common = std::min(routine.size(), written.size());
    if (in.frames >= 10 * 2000) { // not all tail
        // For inputs of at least 20000 frames, the compared part must cover over half of the
        // written bytes, so the check cannot pass on an almost empty prefix.
        EXPECT_GT(common, written.size() / 2) << name;
    }
    EXPECT_TRUE(std::equal(routine.begin(), routine.begin() + static_cast<std::ptrdiff_t>(common), written.begin()))
        << name;
}

std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    // Splits on whitespace, which is enough because no case text holds a quoted word.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}

TEST(Velotune, RefusesWhatItCannotDoWithOneMessageAndNoOutput)
{
    struct Case {
        const char* name;
        const char* input; // "tone" (16-bit stereo), "tone3" (three channels), "text", "none"
        const char* arguments; // IN, OUT, NOWHERE and FOLDER stand for paths in the test's folder
        const char* says;
    };
    const Case cases[] = {
        { "rate too high", "tone", "--rate 9 IN OUT", "--rate must be a number from 0.5 to 8.0, not '9'" },
        { "rate too low", "tone", "-r 0.4 IN OUT", "not '0.4'" },
        { "rate not a number", "tone", "--rate=fast IN OUT", "not 'fast'" },
        { "rate missing", "tone", "IN OUT", "--rate is required" },
        { "rate without value", "tone", "IN OUT --rate", "--rate needs a value" },
        { "no buffer", "tone", "--rate 1.5 --buffer-frames 0 IN OUT", "--buffer-frames must be a whole number" },
        { "unknown option", "tone", "--rate 1.5 --fast IN OUT", "unknown option '--fast'" },
        { "one file", "tone", "--rate 1.5 IN", "expected two files" },
        { "missing file", "none", "--rate 1.5 IN OUT", "cannot read 'IN': No such file or directory" },
        { "not a sound file", "text", "--rate 1.5 IN OUT", "cannot read 'IN': " },
        { "a folder to read", "tone", "--rate 1.5 FOLDER OUT", "cannot read 'FOLDER': it is a folder" },
        { "three channels", "tone3", "--rate 1.5 IN OUT", "'IN' has 3 channels" },
        { "no such folder", "tone", "--rate 1.5 IN NOWHERE", "cannot write next to 'NOWHERE': No such file" },
        { "a folder to write", "tone", "--rate 1.5 IN FOLDER", "cannot write 'FOLDER': it is a folder" },
        { "unknown quality", "tone", "--rate 1.5 --quality=best IN OUT", "--quality must be standard or high, not 'best'" },
        { "quality through a graph", "tone", "--rate 1.5 --graph --quality=high IN OUT", "leave out --quality=high" },
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path in = dir / "in.wav";
        const std::string kind = c.input;
        // 'tone' writes stereo and 'tone3' writes three channels, 9000 frames each. 'none' writes
        // nothing, so IN names a missing file.
        if (kind == "tone" || kind == "tone3")
            write_tone(in, k_wav16, kind == "tone" ? 2 : 3, 9000);
        if (kind == "text")
            std::ofstream(in) << "not a sound\n";
        // The folder exists in every case, so FOLDER always names a directory, while the 'none'
        // folder that holds NOWHERE is never made.
        fs::create_directory(dir / "folder");
        const std::pair<std::string, std::string> stand_ins[] = { { "IN", in.string() },
            { "OUT", (dir / "out.wav").string() }, { "NOWHERE", (dir / "none" / "out.wav").string() },
            { "FOLDER", (dir / "folder").string() } };
        // One pass over the text: a path put in is never searched again, since a temporary
        // folder's random name may hold "IN" or "OUT" itself.
        const auto replaced = [&](const std::string& text) {
            std::string out;
            // At each position the first key that matches is written as its path and skipped past;
            // otherwise one character is copied. For example, "cannot read 'IN'" becomes "cannot
            // read '<folder>/in.wav'".
            for (std::size_t at = 0; at < text.size();) {
                const auto stand_in = std::find_if(std::begin(stand_ins), std::end(stand_ins),
                    [&](const auto& pair) { return text.compare(at, pair.first.size(), pair.first) == 0; });
                if (stand_in == std::end(stand_ins)) {
                    out += text[at++];
                    continue;
                }
                out += stand_in->second;
                at += stand_in->first.size();
            }
            return out;
        };
        std::vector<std::string> arguments;
        // Each word is replaced on its own and passed as one argv entry, so a path keeps being one
        // argument.
        for (const std::string& word : words_of(c.arguments))
            arguments.push_back(replaced(word));
        // Taken after the input file and the folder exist, so only files velotune makes could
        // differ afterwards.
        const auto before = dir.names();

        const Outcome outcome = run_velotune(arguments);

        EXPECT_EQ(outcome.status, 2) << c.name;
        // rfind from position 0 matches only a prefix, so the message must start with 'velotune:
        // '.
        EXPECT_EQ(outcome.err.rfind("velotune: ", 0), 0u) << c.name << ": " << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr(replaced(c.says))) << c.name;
        // Exactly one line of diagnostics.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(dir.names(), before) << c.name << ": an output was left behind";
    }
}

TEST(Velotune, AtRateOneTheSamplesAreUnchanged)
{
    struct Case {
        int format;
        int channels;
    };
    // 16-bit stereo, 8-bit mono and 8-bit stereo, all at 22050 Hz, so the sample rate must be
    // carried over too.
    for (const auto& c : { Case { k_wav16, 2 }, Case { k_wav8, 1 }, Case { k_wav8, 2 } }) {
        TempDir dir;
        write_tone(dir / "in.wav", c.format, c.channels, 12345, 22050);
        const Outcome outcome = run_velotune({ "--rate", "1.0", (dir / "in.wav").string(), (dir / "out.wav").string() });
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const Sound in = read_sound(dir / "in.wav");
        const Sound out = read_sound(dir / "out.wav");
        EXPECT_EQ(out.format, in.format);
        EXPECT_EQ(out.channels, in.channels);
        EXPECT_EQ(out.sample_rate, 22050);
        // At rate 1.0 the samples must be identical, not merely close.
        EXPECT_EQ(out.samples, in.samples);
        EXPECT_EQ(dir.names(), (std::vector<std::string> { "in.wav", "out.wav" }));
    }
}

TEST(Velotune, StretchesTheWholeFileAsTheFilterWouldPlayIt)
{
    struct Case {
        int format;
        int channels;
        std::size_t frames;
        const char* rate;
        std::vector<std::string> buffer_option;
        std::size_t buffer_frames;
        Quality quality { Quality::standard };
        int sample_rate { 44100 };
    };
    // buffer_frames is the size velotune should use: the -b value when given, otherwise 4410, the
    // default for 44100 Hz.
    const Case cases[] = {
        { k_wav16, 2, 44100, "1.5", {}, 4410 }, // a tenth of a second by default
        { k_wav16, 2, 8 * 44100, "0.8", {}, 4410 }, // 8 s at 0.8: 10.000 s, not 9.93
        { k_wav16, 1, 44100, "0.8", { "--buffer-frames", "1000" }, 1000 },
        { k_wav8, 1, 44100, "2.0", { "-b", "333" }, 333 },
        { k_wav8, 2, 44100, "0.5", {}, 4410 },
        { k_wav16, 1, 1500, "8", {}, 4410 }, // shorter than a segment: all of it is tail
        { k_wav16, 1, 2000, "8", {}, 4410 }, // the routine runs ahead of the length
        { k_wav16, 2, 8 * 44100, "1.5", {}, 4410, Quality::high }, // more than one block of the file
        { k_wav8, 1, 22050, "0.8", { "-b", "333" }, 333, Quality::high, 22050 },
        { k_wav16, 1, 1500, "2", {}, 4410, Quality::high }, // all of it is tail
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_tone(dir / "in.wav", c.format, c.channels, c.frames, c.sample_rate);
        // Arguments go as --rate=R, then --quality=high when asked for, then the buffer option, IN
        // and OUT.
        std::vector<std::string> arguments { std::string("--rate=") + c.rate };
        if (c.quality == Quality::high)
            arguments.push_back("--quality=high");
        arguments.insert(arguments.end(), c.buffer_option.begin(), c.buffer_option.end());
        arguments.push_back((dir / "in.wav").string());
        arguments.push_back((dir / "out.wav").string());

        const Outcome outcome = run_velotune(arguments);

        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const Sound in = read_sound(dir / "in.wav");
        const Sound out = read_sound(dir / "out.wav");
        EXPECT_EQ(out.format, in.format);
        // The rate text is parsed here too, so the check uses the same value the program was
        // given.
        expect_whole_stretch(in, out, std::atof(c.rate), c.buffer_frames, std::string("rate ") + c.rate, c.quality);
    }
}

TEST(Velotune, ReadsWhatLibsndfileReadsAndWritesTheFormatTheExtensionNames)
{
    struct Case {
        const char* input;
        int input_format;
        const char* output;
        int output_format;
    };
    // Each row pairs an input coding with an output extension and the format that extension should
    // produce; an unknown extension gets 16-bit WAV.
    const Case cases[] = {
        { "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "out.wav", k_wav16 },
        { "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8 },
        { "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        { "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", k_wav16 },
        { "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.au", SF_FORMAT_AU | SF_FORMAT_PCM_16 },
        { "in.wav", k_wav8, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8 },
        { "in.wav", k_wav16, "out.unknown", k_wav16 },
    };
    for (const auto& c : cases) {
        TempDir dir;
        // 30000 stereo frames at 44100 Hz, written in the input's own format.
        write_tone(dir / c.input, c.input_format, 2, 30000);
        const Outcome outcome = run_velotune({ "-r", "1.5", (dir / c.input).string(), (dir / c.output).string() });
        ASSERT_EQ(outcome.status, 0) << c.input << " -> " << c.output << ": " << outcome.err;
        const Sound in = read_sound(dir / c.input);
        const Sound out = read_sound(dir / c.output);
        EXPECT_EQ(out.format, c.output_format) << c.input << " -> " << c.output;
        EXPECT_EQ(out.channels, 2);
        // 24-bit and float samples are stretched as the 16-bit samples libsndfile reads them as.
        Sound as_read = in;
        // An 8-bit input is compared as 8-bit WAV and anything else as 16-bit, so filter_bytes
        // uses the width velotune stretched.
        as_read.format = bits_of(in.format) == 8 ? k_wav8 : k_wav16;
        // No -b is passed, so the routine gets 4410-frame buffers, the default at 44100 Hz.
        expect_whole_stretch(as_read, out, 1.5, 4410, std::string(c.input) + " -> " + c.output);
    }
}

TEST(Velotune, ExplainsItself)
{
    const Outcome help = run_velotune({ "--help" });
    EXPECT_EQ(help.status, 0);
    // The usage line, with its newline, must open the help text.
    EXPECT_EQ(help.out.rfind("usage: velotune -r R [-b N] [--quality=Q | --graph] IN OUT\n", 0), 0u);
    for (const char* part : { "--rate R", "--buffer-frames N", "--quality Q", "--version", "'-'", "extension", "--graph" })
        EXPECT_THAT(help.out, HasSubstr(part));
    EXPECT_EQ(help.err, "");

    const Outcome version = run_velotune({ "--version" });
    EXPECT_EQ(version.status, 0);
    // The version is three dot-separated numbers followed by a newline.
    EXPECT_THAT(version.out, testing::MatchesRegex("velotune [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST(Velotune, TheDefaultBufferIsATenthOfASecondAndNeverHuge)
{
    // A tenth of the sample rate, at least 1 frame and at most 2^20 frames, as the last two checks
    // show.
    EXPECT_EQ(tuvi::velotune::default_buffer_frames(44100), 4410u);
    EXPECT_EQ(tuvi::velotune::default_buffer_frames(8000), 800u);
    EXPECT_EQ(tuvi::velotune::default_buffer_frames(5), 1u);
    EXPECT_EQ(tuvi::velotune::default_buffer_frames(2'147'483'647), std::size_t { 1 } << 20);
}
