// framewriter KEY PICTURE [--time MS]: stands in for the page's streaming player as the writer of
// the shared frame block. It places the picture (BMP or JPEG) into the frame block KEY with the
// media time MS (0 by default) and holds the block until it is interrupted (Ctrl-C or SIGTERM),
// so that the player control's bookmarks of that lecture read it meanwhile.

#include "tools/framewriter/frame_writer.h"

#include "platform/base/error.h"
#include "platform/base/text.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* k_usage = "usage: framewriter KEY PICTURE [--time MS]\n"
                                "  places PICTURE (BMP or JPEG) into the frame block KEY with media time MS\n"
                                "  milliseconds (default 0) and holds it until interrupted\n";

std::optional<uint32_t> milliseconds(std::string_view text)
{
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool timed = args.size() == 4 && args[2] == "--time";
    const std::optional<uint32_t> time_ms = timed ? milliseconds(args[3]) : 0;
    if ((args.size() != 2 && !timed) || !time_ms) {
        std::fputs(k_usage, stderr);
        return 2;
    }
    // Taken by sigwait below rather than ending the process, so that the block is closed and removed.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    try {
        tuvi::image::Bitmap picture = tuvi::tools::read_picture(args[1]);
        tuvi::tools::FrameWriter writer(args[0], picture, *time_ms);
        std::printf("framewriter: %s holds %s (%d x %d) at %u ms until interrupted\n", args[0].c_str(),
            args[1].c_str(), picture.width(), picture.height(), *time_ms);
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stops, &signal);
        return 0;
    } catch (const tuvi::base::Error& error) {
        std::fprintf(stderr, "framewriter: %s\n", error.utf8().c_str());
        return 1;
    }
}
