#include "tools/velotune/stretch_file.h"

#include "platform/base/error.h"
#include "platform/media/wav_reader.h"
#include "platform/media/wav_writer.h"
#include "speedfilter/time_scale_state.h"
#include "tools/velotune/progress_bar.h"

#include <algorithm>
#include <vector>

namespace tuvi::velotune {

using media::WavReader;
using media::WavWriter;
using timescale::StretchResult;
using timescale::TimeScaleState;

void check_channel_count(int channels, const std::string& path)
{
    if (channels != 1 && channels != 2)
        throw base::Error("'" + path + "' has " + std::to_string(channels)
                          + " channels; velotune handles mono and stereo only");
}

void stretch_file(const Options& options, std::ostream& progress, bool terminal)
{
    WavReader reader(options.input);
    check_channel_count(reader.channels(), options.input);
    TimeScaleState time_scale;
    time_scale.SetRate(options.rate);

    const std::size_t buffer_frames = options.buffer_frames.value_or(
        static_cast<std::size_t>(std::max(1, reader.sample_rate() / 10)));
    const std::size_t frame_bytes = reader.frame_bytes();
    std::vector<std::uint8_t> input(buffer_frames * frame_bytes);
    // Room for everything a call can finish, so that nothing is ever held back at the end.
    std::vector<std::uint8_t> output(time_scale.output_frames_needed(buffer_frames) * frame_bytes);

    WavWriter writer(options.output, reader.format(), reader.channels(), reader.sample_rate());
    const std::int64_t long_frames = std::int64_t { k_progress_seconds } * reader.sample_rate();
    const bool long_file = reader.frames() >= long_frames;
    ProgressBar bar(progress, reader.frames(), terminal && long_file);
    std::int64_t frames_done = 0;
    while (const std::size_t got = reader.read(input)) {
        const std::span<const std::uint8_t> buffer(input.data(), got);
        const auto stretch = time_scale.StretchSamples(reader.channels(), reader.bits_per_sample(),
                                                       buffer, output);
        if (stretch.result == StretchResult::Unchanged)
            writer.write(buffer);
        else
            writer.write({ output.data(), stretch.output_bytes });
        frames_done += static_cast<std::int64_t>(got / frame_bytes);
        bar.update(frames_done);
    }
    bar.finish();
    writer.commit();
}

}
