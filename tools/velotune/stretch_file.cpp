#include "tools/velotune/stretch_file.h"

#include "contracts/rate_words.h"
#include "speedfilter/timescale/similarity_stretch.h"
#include "speedfilter/timescale/time_scale_state.h"
#include "tools/velotune/progress_bar.h"
#include "tools/velotune/sound_reader.h"
#include "tools/velotune/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tuvi::velotune {

namespace {

using timescale::SimilarityStretch;
using timescale::StretchResult;
using timescale::TimeScaleState;

// Reads and writes go to the files in blocks of at least this many bytes, whatever the routine's
// buffer: a tenth of a second is 17 KB, and a system call and a libsndfile call per 17 KB cost
// more than the copy itself. Larger blocks save no more calls worth having, while every page of
// them is one more fault on first touch: at 1 MiB the faults of the input and output blocks
// cost a 120 s stereo stretch more CPU than the calls that 256 KiB adds.
constexpr std::size_t k_file_block_bytes = std::size_t { 1 } << 18;

// Memory for sound that is always written before it is read, so it is not zeroed when allocated:
// zeroing would touch every page of a block at once, which costs a short file more than its
// stretch, and a long one a second pass over its blocks.
std::unique_ptr<std::uint8_t[]> unfilled_bytes(std::size_t size) { return std::make_unique_for_overwrite<std::uint8_t[]>(size); }

// The routine's output on its way to the file: written only up to the length the input read so
// far allows, since the routine may run ahead of round(frames / rate) near the end, and in blocks.
// The routine writes into it, or the reader when the routine passes its input unchanged, so that
// the sound is copied only into it and out of it.
class HeldOutput {
public:
    HeldOutput(SoundWriter& writer, std::size_t frame_bytes)
        : m_writer(writer)
        , m_frame_bytes(frame_bytes)
    {
    }

    // Room for `bytes` more at the end, which keep() then counts as held as far as filled.
    std::span<std::uint8_t> room(std::size_t bytes)
    {
        if (m_capacity < m_size + bytes) {
            m_capacity = std::max(m_size + bytes, 2 * k_file_block_bytes);
            std::unique_ptr<std::uint8_t[]> larger = unfilled_bytes(m_capacity);
            std::copy_n(m_held.get(), m_size, larger.get());
            m_held = std::move(larger);
        }
        return std::span(m_held.get() + m_size, bytes);
    }
    void keep(std::size_t bytes) { m_size += bytes; }

    // Writes held frames until `limit` frames are written in all, once a block has gathered.
    void write_block_up_to(std::int64_t limit)
    {
        if (m_size >= k_file_block_bytes)
            write_up_to(limit);
    }

    // Writes held frames until `limit` frames are written in all.
    void write_up_to(std::int64_t limit)
    {
        const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, limit - m_written));
        const std::size_t bytes = std::min(room, m_size / m_frame_bytes) * m_frame_bytes;
        m_writer.write(std::span(m_held.get(), bytes));
        std::copy(m_held.get() + bytes, m_held.get() + m_size, m_held.get());
        m_size -= bytes;
        m_written += static_cast<std::int64_t>(bytes / m_frame_bytes);
    }

    // Frames written and held.
    std::int64_t frames() const { return m_written + static_cast<std::int64_t>(m_size / m_frame_bytes); }

private:
    SoundWriter& m_writer;
    std::size_t m_frame_bytes;
    // Held bytes: the first m_size of the m_capacity allocated.
    std::unique_ptr<std::uint8_t[]> m_held;
    std::size_t m_capacity { 0 };
    std::size_t m_size { 0 };
    std::int64_t m_written { 0 };
};

// The file through `routine`, in buffers of the options' size, as the speed filter feeds it.
template <typename Routine>
void stretch_with(Routine& routine, SoundReader& reader, const Options& options, std::ostream& progress, bool terminal)
{
    // The rate as the filter would play it from the rate block, so that --graph writes the same.
    routine.SetRate(contracts::block_rate(options.rate));
    const int channels = reader.channels();
    const int bits = reader.bits_per_sample();
    const std::size_t buffer_frames = options.buffer_frames.value_or(default_buffer_frames(reader.sample_rate()));
    const std::size_t frame_bytes = reader.frame_bytes();
    // Whole buffers per block, so that the routine is fed the same buffers as from a file read
    // buffer by buffer.
    const std::size_t buffer_bytes = buffer_frames * frame_bytes;
    const std::size_t block_bytes = buffer_bytes * ((k_file_block_bytes + buffer_bytes - 1) / buffer_bytes);
    // Room for everything a call can finish, so that nothing is ever held back by the routine.
    const std::size_t output_bytes = routine.OutputFramesNeeded(buffer_frames) * frame_bytes;
    const bool stretches = routine.Stretches(channels, bits);
    const std::unique_ptr<std::uint8_t[]> input = unfilled_bytes(stretches ? block_bytes : 0);

    SoundWriter writer(options.output, channels, bits, reader.sample_rate());
    HeldOutput held(writer, frame_bytes);
    const auto stretch = [&](std::span<const std::uint8_t> buffer) {
        held.keep(routine.StretchSamples(channels, bits, buffer, held.room(output_bytes)).output_bytes);
    };
    const std::int64_t total = reader.frames().value_or(0);
    ProgressBar bar(progress, total, terminal && total >= std::int64_t { k_progress_seconds } * reader.sample_rate());
    std::int64_t frames_in = 0;
    for (;;) {
        // Input the routine passes unchanged is read where it is held for the file.
        const std::span<std::uint8_t> block = stretches ? std::span(input.get(), block_bytes) : held.room(block_bytes);
        const std::size_t got = reader.read(block);
        if (got == 0)
            break;
        if (stretches)
            for (std::size_t at = 0; at < got; at += buffer_bytes)
                stretch(block.subspan(at, std::min(buffer_bytes, got - at)));
        else
            held.keep(got);
        frames_in += static_cast<std::int64_t>(got / frame_bytes);
        held.write_block_up_to(output_length(frames_in, options.rate));
        bar.update(frames_in);
    }
    // The tail: silence behind the last input lets the routine finish what it carries.
    const std::int64_t length = output_length(frames_in, options.rate);
    const std::vector<std::uint8_t> silence(buffer_bytes, bits == 8 ? 0x80 : 0);
    while (held.frames() < length) {
        if (stretches) {
            stretch(silence);
        } else {
            std::ranges::copy(silence, held.room(buffer_bytes).begin());
            held.keep(buffer_bytes);
        }
    }
    held.write_up_to(length);
    bar.finish();
    writer.commit();
}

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
    if (options.quality == Quality::high) {
        SimilarityStretch routine;
        routine.SetSampleRate(reader.sample_rate());
        stretch_with(routine, reader, options, progress, terminal);
    } else {
        TimeScaleState routine;
        stretch_with(routine, reader, options, progress, terminal);
    }
}

}
