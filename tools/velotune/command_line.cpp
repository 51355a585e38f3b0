#include "tools/velotune/command_line.h"

#include "platform/base/error.h"

#include <cerrno>
#include <cstdlib>

namespace tuvi::velotune {

const char* const k_usage =
    "usage: velotune --rate R [--buffer-frames N] [--graph] IN.wav OUT.wav\n"
    "\n"
    "Plays IN.wav R times as fast without changing its pitch and writes the result to OUT.wav,\n"
    "in the same format, the way the speed filter would play it.\n"
    "\n"
    "  --rate R             0.5 (half speed) to 8.0 (eight times as fast); 1.0 copies the samples\n"
    "  --buffer-frames N    sample frames per buffer fed to the filter's routine\n"
    "                       (default: a tenth of a second at the file's sample rate)\n"
    "  --graph              play through the media pipeline: the graph inserts the registered\n"
    "                       speed filter (Velotune.ax), which reads R from the rate block;\n"
    "                       R then goes in steps of 0.1\n"
    "  --help               this text\n"
    "\n"
    "IN.wav must be 8- or 16-bit PCM, mono or stereo. OUT.wav appears only when all went well.\n"
    "Exit status: 0 done, 2 the command could not be carried out (the message says why).\n";

namespace {

constexpr double k_min_rate = 0.5;
constexpr double k_max_rate = 8.0;
// Ten million frames, nearly four minutes at 44100 Hz: more would only cost memory.
constexpr std::size_t k_max_buffer_frames = 10'000'000;

const std::string k_see_help = "; see velotune --help";

double parse_rate(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const double rate = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !(rate >= k_min_rate && rate <= k_max_rate))
        throw base::Error("--rate must be a number from 0.5 to 8.0, not '" + text + "'");
    return rate;
}

std::size_t parse_buffer_frames(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long frames = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || frames < 1
        || frames > k_max_buffer_frames)
        throw base::Error("--buffer-frames must be a whole number from 1 to 10000000, not '" + text
                          + "'");
    return static_cast<std::size_t>(frames);
}

}

Options parse_command_line(const std::vector<std::string>& arguments)
{
    Options options;
    bool rate_given = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--graph") {
            options.graph = true;
        } else if (argument == "--rate" || argument == "--buffer-frames") {
            if (i + 1 == arguments.size())
                throw base::Error(argument + " needs a value" + k_see_help);
            const std::string& value = arguments[++i];
            if (argument == "--rate") {
                options.rate = parse_rate(value);
                rate_given = true;
            } else {
                options.buffer_frames = parse_buffer_frames(value);
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw base::Error("unknown option '" + argument + "'" + k_see_help);
        } else {
            files.push_back(argument);
        }
    }
    if (!rate_given)
        throw base::Error("--rate is required (a number from 0.5 to 8.0)" + k_see_help);
    if (files.size() != 2)
        throw base::Error("expected two files, IN.wav and OUT.wav" + k_see_help);
    options.input = files[0];
    options.output = files[1];
    return options;
}

}
