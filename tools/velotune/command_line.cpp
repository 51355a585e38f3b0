/*
 * Turns velotune's arguments into Options with getopt_long. parse_command_line rebuilds a C-style
 * argv behind a program name and scans it, handing each option value to a parser that checks its
 * range and throws base::Error. After the scan it requires a rate, refuses --graph with
 * --quality=high and requires exactly two operands. --help and --version return at once, leaving
 * the rest of the line unchecked. k_usage is the text printed for --help.
 */
#include "tools/velotune/command_line.h"

#include "platform/base/error.h"
#include "speedfilter/timescale/time_scale_state.h"

#include <cerrno>
#include <cstdlib>
#include <getopt.h>

namespace tuvi::velotune {

const char* const k_usage =
    "usage: velotune -r R [-b N] [--quality=Q | --graph] IN OUT\n"
    "       velotune --rate=R [--buffer-frames=N] [--quality=Q | --graph] IN OUT\n"
    "\n"
    "Plays IN R times as fast without changing its pitch and writes the result to OUT, the way the\n"
    "speed filter would play it, to the end: OUT holds round(frames of IN / R) frames.\n"
    "\n"
    "  -r, --rate R           0.5 (half speed) to 8.0 (eight times as fast); 1.0 copies the samples\n"
    "  -b, --buffer-frames N  sample frames per buffer fed to the filter's routine (default: a tenth\n"
    "                         of a second at the file's sample rate, at most 1048576)\n"
    "      --quality Q        standard (default): the speed filter's own routine, segments at fixed\n"
    "                         places; high: segments joined where their waveforms match (cleaner\n"
    "                         tones, single clicks), the routine the filter plays when the user's\n"
    "                         setting asks for it\n"
    "      --graph            play through the media pipeline instead: a graph renders IN's WAV\n"
    "                         source, inserting the registered speed filter (Velotune.ax), which\n"
    "                         reads R from the rate block, into the WAV renderer; the same bytes\n"
    "                         as without it. R then goes in steps of 0.1; IN and OUT are 8- or\n"
    "                         16-bit PCM WAV files\n"
    "  -h, --help             this text\n"
    "      --version          the program's version\n"
    "\n"
    "IN is any file libsndfile reads (WAV, AIFF, FLAC, Ogg...), mono or stereo; 8- and 16-bit PCM\n"
    "are stretched as they are, everything else as 16-bit samples. '-' reads standard input.\n"
    "OUT's extension chooses its format (.wav, .aiff, .flac, .ogg, .au, .caf...; WAV for any other\n"
    "and for '-', standard output). OUT appears only when all went well; an existing OUT keeps its\n"
    "permissions, and one that is not a regular file (/dev/null, a pipe) is written in place.\n"
    "Exit status: 0 done, 2 the command could not be carried out (the message says why).\n";

namespace {

const std::string k_see_help = "; see velotune --help";

// Codes from 256 up cannot collide with any single-character option, so each long-only option gets
// its own case.
enum OptionCode : int { k_version = 256, k_graph, k_quality };

constexpr option k_options[] = {
    { "rate", required_argument, nullptr, 'r' },
    { "buffer-frames", required_argument, nullptr, 'b' },
    { "help", no_argument, nullptr, 'h' },
    { "version", no_argument, nullptr, k_version },
    { "graph", no_argument, nullptr, k_graph },
    { "quality", required_argument, nullptr, k_quality },
    { nullptr, 0, nullptr, 0 },
};

double parse_rate(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const double rate = std::strtod(text.c_str(), &end);
    // errno catches values strtod cannot hold, such as "1e999"; the negated range test also
    // rejects NaN, since every comparison with NaN is false.
    if (text.empty() || *end != '\0' || errno != 0 || !(rate >= timescale::k_min_rate && rate <= timescale::k_max_rate))
        throw base::Error("--rate must be a number from 0.5 to 8.0, not '" + text + "'");
    return rate;
}

std::size_t parse_buffer_frames(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long frames = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a leading minus and negates the value, so "-1" would read as a huge number;
    // the '-' test rejects it first.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || frames < 1
        || frames > k_max_buffer_frames)
        throw base::Error("--buffer-frames must be a whole number from 1 to "
                          + std::to_string(k_max_buffer_frames) + ", not '" + text + "'");
    return static_cast<std::size_t>(frames);
}

Quality parse_quality(const std::string& text)
{
    if (text == "standard")
        return Quality::standard;
    if (text == "high")
        return Quality::high;
    throw base::Error("--quality must be standard or high, not '" + text + "'");
}

// The option as the user wrote it, for a message.
std::string written_option(const std::vector<char*>& argv, int index)
{
    // The bounds leave out index 0, the program name, and the closing nullptr; anything else gives
    // "?".
    return index > 0 && index < static_cast<int>(argv.size()) - 1 ? argv[index] : "?";
}

}

Options parse_command_line(const std::vector<std::string>& arguments)
{
    // getopt_long takes argv[0] as the program name and scans from argv[1].
    std::vector<std::string> words { "velotune" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must outlive the scan; optarg and the
    // operands are copied into std::string before returning.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Options options;
    bool rate_given = false;
    // opterr = 0 silences getopt's own messages, and the leading ':' of the option string makes a
    // missing value return ':' rather than '?'.
    opterr = 0;
    optind = 0; // a full restart of getopt's scan, so the parser can be called more than once
    const int argc = static_cast<int>(words.size());
    for (int code; (code = getopt_long(argc, argv.data(), ":r:b:h", k_options, nullptr)) != -1;) {
        switch (code) {
        case 'r':
            options.rate = parse_rate(optarg);
            rate_given = true;
            break;
        case 'b':
            options.buffer_frames = parse_buffer_frames(optarg);
            break;
        case 'h':
            options.help = true;
            return options;
        case k_version:
            options.version = true;
            return options;
        case k_graph:
            options.graph = true;
            break;
        case k_quality:
            options.quality = parse_quality(optarg);
            break;
        case ':':
            // optind has already moved past the option, so optind - 1 is taken as the word just
            // scanned.
            throw base::Error(written_option(argv, optind - 1) + " needs a value" + k_see_help);
        default:
            throw base::Error("unknown option '" + written_option(argv, optind - 1) + "'" + k_see_help);
        }
    }
    if (!rate_given)
        throw base::Error("--rate is required (a number from 0.5 to 8.0)" + k_see_help);
    if (options.graph && options.quality == Quality::high)
        throw base::Error("--graph plays the routine the user's setting chooses (the registry value "
                          "HighQualityStretch of Software\\Tuvi\\Velotune); leave out --quality=high there" + k_see_help);
    // getopt_long moves operands behind the options by default, so IN and OUT may come first; argc
    // - optind counts what is left, and a lone "-" counts as an operand.
    if (argc - optind != 2)
        throw base::Error("expected two files, IN and OUT ('-' for standard input or output)" + k_see_help);
    options.input = argv[optind];
    options.output = argv[optind + 1];
    return options;
}

}
