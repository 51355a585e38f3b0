#include "tools/velotune/stretch_file.h"

#include "speedfilter/rate_words.h"
#include "speedfilter/time_scale_state.h"
#include "tools/velotune/progress_bar.h"
#include "tools/velotune/sound_reader.h"
#include "tools/velotune/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tuvi::velotune {

namespace {

using timescale::StretchResult;
using timescale::TimeScaleState;

// The routine's output on its way to the file: written only up to the length the input read so
// far allows, since the routine may run ahead of round(frames / rate) near the end.
class HeldOutput {
public:
    HeldOutput(SoundWriter& writer, std::size_t frame_bytes)
        : m_writer(writer)
        , m_frame_bytes(frame_bytes)
    {
    }

    void add(std::span<const std::uint8_t> bytes) { m_held.insert(m_held.end(), bytes.begin(), bytes.end()); }

    // Writes held frames until `limit` frames are written in all.
    void write_up_to(std::int64_t limit)
    {
        const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, limit - m_written));
        const std::size_t frames = std::min(room, m_held.size() / m_frame_bytes);
        m_writer.write({ m_held.data(), frames * m_frame_bytes });
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(frames * m_frame_bytes));
        m_written += static_cast<std::int64_t>(frames);
    }

    // Frames written and held.
    std::int64_t frames() const { return m_written + static_cast<std::int64_t>(m_held.size() / m_frame_bytes); }

private:
    SoundWriter& m_writer;
    std::size_t m_frame_bytes;
    std::vector<std::uint8_t> m_held;
    std::int64_t m_written { 0 };
};

}

std::int64_t output_length(std::int64_t input_frames, double rate)
{
    return std::llround(static_cast<double>(input_frames) / rate);
}

std::size_t default_buffer_frames(int sample_rate)
{
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(sample_rate, 0)) / 10, 1,
                                   k_max_default_buffer_frames);
}

void stretch_file(const Options& options, std::ostream& progress, bool terminal)
{
    SoundReader reader(options.input);
    TimeScaleState time_scale;
    // The rate as the filter would play it from the rate block, so that --graph writes the same.
    time_scale.SetRate(speedfilter::block_rate(options.rate));
    const int channels = reader.channels();
    const int bits = reader.bits_per_sample();

    const std::size_t buffer_frames = options.buffer_frames.value_or(default_buffer_frames(reader.sample_rate()));
    const std::size_t frame_bytes = reader.frame_bytes();
    std::vector<std::uint8_t> input(buffer_frames * frame_bytes);
    // Room for everything a call can finish, so that nothing is ever held back by the routine.
    std::vector<std::uint8_t> output(time_scale.output_frames_needed(buffer_frames) * frame_bytes);
    const auto stretch = [&](std::span<const std::uint8_t> buffer, HeldOutput& held) {
        const auto result = time_scale.StretchSamples(channels, bits, buffer, output);
        held.add(result.result == StretchResult::Unchanged ? buffer : std::span(output).first(result.output_bytes));
    };

    SoundWriter writer(options.output, channels, bits, reader.sample_rate());
    HeldOutput held(writer, frame_bytes);
    const std::int64_t total = reader.frames().value_or(0);
    ProgressBar bar(progress, total, terminal && total >= std::int64_t { k_progress_seconds } * reader.sample_rate());
    std::int64_t frames_in = 0;
    while (const std::size_t got = reader.read(input)) {
        stretch({ input.data(), got }, held);
        frames_in += static_cast<std::int64_t>(got / frame_bytes);
        held.write_up_to(output_length(frames_in, options.rate));
        bar.update(frames_in);
    }
    // The tail: silence behind the last input lets the routine finish what it carries.
    const std::int64_t length = output_length(frames_in, options.rate);
    std::fill(input.begin(), input.end(), bits == 8 ? 0x80 : 0);
    while (held.frames() < length)
        stretch(input, held);
    held.write_up_to(length);
    bar.finish();
    writer.commit();
}

}
