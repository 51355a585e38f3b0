#include "speedfilter/timescale/similarity_stretch.h"

#include "speedfilter/timescale/widest_vectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tuvi::timescale {

namespace {

static_assert(std::endian::native == std::endian::little);

// The hop and the overlap in seconds: segments of 23 ms that overlap by half. Longer segments with
// shorter cross-fades came out farther from faster speech in bench/stretch-quality.
constexpr double k_hop_seconds = 0.0116;
constexpr double k_overlap_seconds = 0.0116;
// Hops and overlaps are whole multiples of this, so that the coarse search's sums and the
// eight-wide sums divide them evenly at the common sample rates; and never shorter.
constexpr std::size_t k_grain = 32;
// The search reaches this far to either side, in seconds: a voice period down to 100 Hz.
constexpr double k_search_seconds = 0.01;
// Faster than 1, the next segment continues the last one, playing the input at its own speed, while
// the input lags the rate's position by no more than this, in seconds...
constexpr double k_hold_seconds = 0.015;
// ...unless a join ahead matches at least this well. Skipping a period of a steady vowel is not
// heard, skipping into a consonant or a transition is, and faster speech itself shortens its
// vowels most: joins taken where the input is steady made stretched speech at 1.2 closer to
// faster speech, where joins taken only when the lag forces them fell where they must.
constexpr double k_early_similarity = 0.8;
// An early join is looked for no further than the coarse search where its best offset matches less
// well than this on the coarse sums: in speech that is most searches, and of those that went on to
// a join at 0.8 fewer than one in fifty had matched below 0.7 on the sums.
constexpr double k_early_coarse_similarity = 0.6;
// A join taken early lies at least this far ahead of the continuation, in seconds: the period of a
// 400 Hz voice. Nearer, input resembles the continuation only because it has hardly changed, and
// the join would skip part of a period.
constexpr double k_shortest_skip_seconds = 0.0025;
// The coarse search compares sums of frames, as many as make a rate of about 5.5 kHz (four at
// 22,050 Hz, eight at 44,100 Hz): enough for the voice's fundamental and first formants.
constexpr double k_coarse_rate = 5512.5;
// The climb at full rate goes at most this many frames past the coarse offset to either side,
// beyond the frames summed.
constexpr std::size_t k_fine_margin = 1;
// Taps of the interpolator that reads a segment at a fraction of a frame: offsets -7 to 8.
constexpr int k_taps = 16;
constexpr int k_taps_before = 7;
// The shape of the interpolator's window. At this shape its error for any fraction stays below
// -82 dB up to 0.3 of the sample rate (a Blackman window's: -69 dB, and -73 dB already at 1,000 Hz
// of 22,050), and no worse than the Blackman window's above.
constexpr double k_kaiser_beta = 8.5;
// A join whose template and chosen input agree at least this well, once both are aligned to a
// fraction of a frame, joins a steady tone: it is read between frames, where a whole frame's step
// would be heard. Any other join is read at the nearest whole frame, which a changing sound such
// as speech does not reveal: it skips the interpolator's sixteen products per value and its
// dulling of the top octave, which made stretched speech measurably farther from faster speech.
constexpr double k_steady_similarity = 0.995;
// Values that the vectorised loops form at once, in local arrays: hops and overlaps divide by it.
constexpr std::size_t k_block = 32;
static_assert(k_grain % k_block == 0);
// Consumed input is dropped from the buffers once it spans this many segments (0.75 s).
constexpr std::size_t k_drop_segments = 32;
// Frames converted at once between the caller's samples and the routine's floats, through local
// arrays that the vectorised loops read and write: many, so that the calls to those loops cost
// little beside them.
constexpr std::size_t k_convert_frames = 256;
// A join whose overlap has a block with this many times the energy of the block before it holds an
// onset (a click, a plosive); blocks are an eighth of an overlap (1.5 ms).
constexpr double k_rise_ratio = 10.0;
constexpr std::size_t k_rise_blocks = 8;
// Blocks quieter than this level per frame (in 16-bit units, about -54 dB) hold no onset.
constexpr double k_rise_floor = 64.0;
// An 8-bit sample is its distance from silence, scaled to the 16-bit range.
constexpr float k_eight_bit_scale = 256.0f;
constexpr int k_eight_bit_silence = 128;

// The sum of term(i) for i below n, in eight running sums added in a fixed order, so that the
// compiler can keep them in one vector and the result is the same whatever the data's place in
// memory; always inlined, so that it is vectorised as wide as the function that uses it.
template <typename Term>
[[gnu::always_inline]] inline float fixed_order_sum(std::size_t n, Term term)
{
    float sums[8] = {};
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            sums[k] += term(i + k);
    for (std::size_t i = n / 8 * 8; i < n; ++i)
        sums[i % 8] += term(i);
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

// The sum of a[i] x b[i].
TUVI_WIDEST_VECTORS float dot(const float* a, const float* b, std::size_t n)
{
    return fixed_order_sum(n, [=](std::size_t i) { return a[i] * b[i]; });
}

// The sum of weights[i] x values[i] squared.
TUVI_WIDEST_VECTORS float weighted_energy(const float* values, const float* weights, std::size_t n)
{
    return fixed_order_sum(n, [=](std::size_t i) { return weights[i] * values[i] * values[i]; });
}

// out[j] = the sum over t of kernel[t] x values[j + t], for j below `count`, a whole number of
// blocks: a segment read between frames, or the coarse search's correlations. Each value's terms
// are added in the order of t whatever the vector width; a block of values at a time takes one
// term across the block, so that the loop runs along the values and the block's sums stay in
// registers.
TUVI_WIDEST_VECTORS void correlate(const float* __restrict values, const float* __restrict kernel, std::size_t length,
                                   float* __restrict out, std::size_t count)
{
    for (std::size_t from = 0; from < count; from += k_block) {
        float sums[k_block] = {};
        for (std::size_t t = 0; t < length; ++t) {
            const float weight = kernel[t];
            const float* shifted = values + from + t;
            for (std::size_t i = 0; i < k_block; ++i)
                sums[i] += weight * shifted[i];
        }
        for (std::size_t i = 0; i < k_block; ++i)
            out[from + i] = sums[i];
    }
}

// A segment's values shaped by `window` and added to the fall of the segment before: over the
// overlap finished[j] = pending[j] + values[j] x window[j], then the rest of the hop, and the
// segment's own fall becomes `pending`.
TUVI_WIDEST_VECTORS void add_shaped(const float* __restrict values, const float* __restrict window, float* __restrict pending,
                                    float* __restrict finished, std::size_t overlap, std::size_t hop, std::size_t segment)
{
    for (std::size_t j = 0; j < overlap; ++j)
        finished[j] = pending[j] + values[j] * window[j];
    for (std::size_t j = overlap; j < hop; ++j)
        finished[j] = values[j] * window[j];
    for (std::size_t j = hop; j < segment; ++j)
        pending[j - hop] = values[j] * window[j];
}

// A whole number of blocks that holds `count` values.
std::size_t whole_blocks(std::size_t count)
{
    return (count + k_block - 1) / k_block * k_block;
}

// The first and second channel of `count` interleaved 16-bit samples, and their sum.
TUVI_WIDEST_VECTORS void spread(const std::int16_t* __restrict samples, float* __restrict first,
                                float* __restrict second, float* __restrict sum, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        first[j] = samples[2 * j];
        second[j] = samples[2 * j + 1];
        sum[j] = first[j] + second[j];
    }
}

// A value as the nearest 16-bit sample, halves away from silence, the range's ends for beyond.
inline std::int16_t to_sample(float value)
{
    const float low = value < -32768.0f ? -32768.0f : value;
    const float clamped = low > 32767.0f ? 32767.0f : low;
    return static_cast<std::int16_t>(clamped + std::copysign(0.5f, clamped));
}

// `count` frames of one channel, or of two (`second` not null), as interleaved 16-bit samples.
TUVI_WIDEST_VECTORS void interleave(const float* __restrict first, const float* __restrict second,
                                    std::int16_t* __restrict samples, std::size_t count)
{
    if (!second) {
        for (std::size_t j = 0; j < count; ++j)
            samples[j] = to_sample(first[j]);
        return;
    }
    for (std::size_t j = 0; j < count; ++j) {
        samples[2 * j] = to_sample(first[j]);
        samples[2 * j + 1] = to_sample(second[j]);
    }
}

// Sums of `width` consecutive values, `count` of them. Width is 0 for one known only when called;
// always inlined, so that it is vectorised as wide as decimate() below.
template <std::size_t Width>
[[gnu::always_inline]] inline void decimate_by(const float* __restrict values, std::size_t width, std::size_t count,
                                               float* __restrict sums)
{
    const std::size_t step = Width ? Width : width;
    for (std::size_t i = 0; i < count; ++i, values += step) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < step; ++k)
            sum += values[k];
        sums[i] = sum;
    }
}

// The common widths are given to the compiler, which then adds a whole sum without a loop.
TUVI_WIDEST_VECTORS void decimate(const float* values, std::size_t width, std::size_t count, float* sums)
{
    if (width == 4)
        return decimate_by<4>(values, width, count, sums);
    if (width == 8)
        return decimate_by<8>(values, width, count, sums);
    decimate_by<0>(values, width, count, sums);
}

// The modified Bessel function of the first kind of order 0, by its power series, to well past a
// float's precision for the window's arguments.
constexpr double bessel_i0(double x)
{
    const double quarter_square = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; term > sum * 1e-10; ++k) {
        term *= quarter_square / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// Scales the Kaiser window to 1 at its centre.
constexpr double k_kaiser_scale = 1.0 / bessel_i0(k_kaiser_beta);

// The interpolator's taps for reading at `fraction` (0 to 1) past a frame: a sinc under a Kaiser
// window of the taps' width, scaled to a gain of exactly 1 at 0 Hz. At fraction 0 it is one tap.
std::array<float, k_taps> interpolator(double fraction)
{
    // The sinc's sines are one sine with alternating signs: sin(pi (k - f)) = -(-1)^k sin(pi f)
    // for a whole k.
    const double half_width = k_taps / 2;
    const double sine = std::sin(std::numbers::pi * fraction);
    std::array<double, k_taps> taps {};
    double total = 0.0;
    for (int t = 0; t < k_taps; ++t) {
        const double u = static_cast<double>(t - k_taps_before) - fraction;
        const double sign = (t - k_taps_before) % 2 == 0 ? -1.0 : 1.0;
        const double sinc = u == 0.0 ? 1.0 : sign * sine / (std::numbers::pi * u);
        const double x = u / half_width;
        const double window = bessel_i0(k_kaiser_beta * std::sqrt(std::max(0.0, 1.0 - x * x))) * k_kaiser_scale;
        taps[t] = sinc * window;
        total += taps[t];
    }
    std::array<float, k_taps> scaled {};
    for (int t = 0; t < k_taps; ++t)
        scaled[t] = static_cast<float>(taps[t] / total);
    return scaled;
}

// The peak of correlations whose values at offsets -1, 0 and +1 are given.
struct FittedPeak {
    // Where between offsets it lies, -0.5 to 0.5.
    double fraction;
    // Its height, the correlation of the two stretches aligned there.
    double height;
};

// The peak of the cosine through the three, as a correlation near its peak is (exactly so for a
// tone, where a parabola is off by more than a thousandth of a frame at 1,000 Hz of 22,050), or of
// the parabola where no cosine fits.
FittedPeak fitted_peak(double before, double peak, double after)
{
    const double curvature = before - 2.0 * peak + after;
    if (curvature >= 0.0)
        return { 0.0, peak };
    const double cosine = (before + after) / (2.0 * peak);
    if (peak <= 0.0 || cosine <= -1.0 || cosine >= 1.0) {
        const double fraction = std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
        return { fraction, peak - 0.25 * (before - after) * fraction };
    }
    const double angle = std::acos(cosine);
    const double fraction = std::clamp(std::atan((after - before) / (2.0 * peak * std::sin(angle))) / angle, -0.5, 0.5);
    return { fraction, peak / std::cos(angle * fraction) };
}

// Makes `buffer` hold at least `size` values, doubling it as it grows so that a stream of buffers
// seldom moves it.
template <typename Value>
void grow(std::vector<Value>& buffer, std::size_t size)
{
    if (buffer.size() < size)
        buffer.resize(std::max(size, 2 * buffer.size()));
}

// Whole grains of frames lasting about `seconds` at the sample rate, at least one.
std::size_t grains_for(int sample_rate, double seconds)
{
    const double frames = std::max(sample_rate, 1) * seconds;
    const auto grains = static_cast<std::size_t>(std::lround(frames / k_grain));
    return std::max<std::size_t>(grains, 1) * k_grain;
}

// The shape of a segment: a rise over the overlap, flat, and a fall over the overlap. Rise and fall
// are squared sines that add up to exactly 1 where two segments overlap, keeping the level.
std::vector<float> segment_window(std::size_t overlap, std::size_t segment)
{
    std::vector<float> values(segment, 1.0f);
    for (std::size_t i = 0; i < overlap; ++i) {
        const double rise = std::sin(std::numbers::pi * (static_cast<double>(i) + 0.5) / (2.0 * static_cast<double>(overlap)));
        values[i] = static_cast<float>(rise * rise);
        values[segment - 1 - i] = values[i];
    }
    return values;
}

// The square root of a raised cosine over the template, centred on its samples: the weights that
// choose a join. They weigh the middle of the overlap most, where both segments sound, yet count
// all of it, since the whole overlap is heard mixed; choosing by the steeper precision taper below
// made stretched speech farther from faster speech.
std::vector<float> root_raised_cosine(std::size_t n)
{
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        values[i] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(x)));
    }
    return values;
}

// A four-term Blackman-Harris window over the template, centred on its samples: the weights that
// place a chosen join to a fraction of a frame. Its spectrum falls so steeply that the ends of the
// compared stretch do not pull the best offset of a steady tone (down to 220 Hz at 22,050 Hz) away
// from its true place by more than a thousandth of a frame.
std::vector<float> blackman_harris(std::size_t n)
{
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        values[i] = static_cast<float>(0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
    }
    return values;
}

}

SimilarityGeometry::SimilarityGeometry(int sample_rate)
    : hop(grains_for(sample_rate, k_hop_seconds))
    , overlap(std::min(grains_for(sample_rate, k_overlap_seconds), hop))
    , segment(hop + overlap)
    , decimation(std::max<std::size_t>(static_cast<std::size_t>(std::lround(sample_rate / k_coarse_rate)), 1))
    , search(std::max<std::size_t>(static_cast<std::size_t>(std::lround(sample_rate * k_search_seconds / static_cast<double>(decimation))), 1) * decimation)
    , hold(static_cast<std::size_t>(std::lround(sample_rate * k_hold_seconds)))
    , shortest_skip(static_cast<std::size_t>(std::lround(sample_rate * k_shortest_skip_seconds)))
    , lookahead(search + segment + k_taps + 4)
    , window(segment_window(overlap, segment))
    , match_taper(root_raised_cosine(overlap))
    , precision_taper(blackman_harris(overlap))
    , first_window(window)
{
    std::fill_n(first_window.begin(), overlap, 1.0f);
}

bool SimilarityStretch::SetRate(double rate)
{
    const bool accepted = rate >= k_min_rate && rate <= k_max_rate;
    m_rate = accepted ? rate : 1.0;
    return accepted;
}

void SimilarityStretch::SetSampleRate(int sample_rate)
{
    if (sample_rate == m_sample_rate)
        return;
    m_sample_rate = sample_rate;
    m_geometry = SimilarityGeometry(sample_rate);
    m_channels = 0;
}

bool SimilarityStretch::Stretches(int channels, int bits_per_sample) const
{
    return m_rate != 1.0 && (bits_per_sample == 8 || bits_per_sample == 16)
        && (channels == 1 || channels == 2);
}

std::size_t SimilarityStretch::OutputFramesNeeded(std::size_t input_frames) const
{
    // Each segment finishes a hop and asks for at least half a hop of new input, since the rate is
    // never below 0.5; a call may finish two more than its input pays for.
    return HeldLength() + 2 * input_frames + 2 * m_geometry.hop;
}

void SimilarityStretch::StartStream(int channels, int bytes_per_sample)
{
    m_channels = channels;
    m_bytes_per_sample = bytes_per_sample;
    const std::size_t margin = m_geometry.search + m_geometry.hop + k_taps;
    m_input_frames = margin;
    // Room for what is held until input is dropped, and a call of a tenth of a second more, so that
    // a steady stream never moves the buffers to grow them.
    const std::size_t room = margin + m_geometry.segment * (k_drop_segments + 1) + static_cast<std::size_t>(m_sample_rate / 10);
    for (int c = 0; c < 2; ++c) {
        m_input[c].assign(c < channels ? room : 0, 0.0f);
        m_pending[c].assign(c < channels ? m_geometry.overlap : 0, 0.0f);
        m_finished[c].assign(c < channels ? m_geometry.hop : 0, 0.0f);
    }
    m_mix.assign(channels == 2 ? room : 0, 0.0f);
    m_coarse.assign(k_block, 0.0f);
    m_coarse_first = 0;
    m_coarse_count = 0;
    m_input_start = 0;
    m_nominal = static_cast<double>(margin);
    m_previous = -1.0;
    m_held_from = 0;
    m_held_to = 0;
    ExtendCoarse();
}

Stretch SimilarityStretch::StretchSamples(int channels, int bits_per_sample,
                                          std::span<const std::uint8_t> input,
                                          std::span<std::uint8_t> output)
{
    if (!Stretches(channels, bits_per_sample))
        return {};
    if (channels != m_channels || bits_per_sample / 8 != m_bytes_per_sample)
        StartStream(channels, bits_per_sample / 8);
    AppendInput(input, input.size() / FrameBytes());

    // Held frames first, then new ones, straight into the caller's buffer while they fit (the
    // input has been taken, so it may be the same memory); a hop that does not fit whole is held,
    // and fills what room is left.
    Destination destination { output.data(), output.size() / FrameBytes() * FrameBytes(), 0 };
    DeliverHeld(destination);
    const auto input_end = m_input_start + static_cast<std::int64_t>(m_input_frames);
    while (static_cast<std::int64_t>(std::floor(m_nominal)) + static_cast<std::int64_t>(m_geometry.lookahead) <= input_end)
        PlaceSegment(destination);
    DeliverHeld(destination);
    DropConsumedInput();
    return { StretchResult::Stretched, destination.used };
}

void SimilarityStretch::DeliverHeld(Destination& destination)
{
    const std::size_t delivered = std::min(m_held_to - m_held_from, destination.room - destination.used);
    if (delivered > 0)
        std::memmove(destination.bytes + destination.used, m_held.data() + m_held_from, delivered);
    destination.used += delivered;
    m_held_from += delivered;
    if (m_held_from == m_held_to)
        m_held_from = m_held_to = 0;
}

void SimilarityStretch::AppendInput(std::span<const std::uint8_t> input, std::size_t frames)
{
    const std::size_t old_size = m_input_frames;
    m_input_frames += frames;
    for (int c = 0; c < m_channels; ++c)
        grow(m_input[c], m_input_frames);
    if (m_channels == 2)
        grow(m_mix, m_input_frames);
    // A block of frames at a time is copied to aligned samples and spread over the channels from
    // there, in loops the compiler vectorises.
    const auto channels = static_cast<std::size_t>(m_channels);
    std::int16_t wide[2 * k_convert_frames];
    std::uint8_t narrow[2 * k_convert_frames];
    for (std::size_t from = 0; from < frames; from += k_convert_frames) {
        const std::size_t count = std::min(k_convert_frames, frames - from);
        const std::size_t samples = count * channels;
        float* first = m_input[0].data() + old_size + from;
        if (m_bytes_per_sample == 2) {
            std::memcpy(wide, input.data() + 2 * from * channels, 2 * samples);
        } else {
            std::memcpy(narrow, input.data() + from * channels, samples);
            for (std::size_t i = 0; i < samples; ++i)
                wide[i] = static_cast<std::int16_t>((narrow[i] - k_eight_bit_silence) * k_eight_bit_scale);
        }
        if (channels == 2)
            spread(wide, first, m_input[1].data() + old_size + from, m_mix.data() + old_size + from, count);
        else
            for (std::size_t j = 0; j < count; ++j)
                first[j] = wide[j];
    }
    ExtendCoarse();
}

void SimilarityStretch::ExtendCoarse()
{
    const std::size_t width = m_geometry.decimation;
    const auto input_end = m_input_start + static_cast<std::int64_t>(m_input_frames);
    const std::int64_t first_missing = m_coarse_first + static_cast<std::int64_t>(m_coarse_count);
    const std::int64_t complete = input_end / static_cast<std::int64_t>(width);
    if (complete <= first_missing)
        return;
    const auto added = static_cast<std::size_t>(complete - first_missing);
    // Past the sums, a block of zeros that the coarse correlations may read.
    grow(m_coarse, m_coarse_count + added + k_block);
    decimate(Mix().data() + At(first_missing * static_cast<std::int64_t>(width)), width, added, m_coarse.data() + m_coarse_count);
    m_coarse_count += added;
    std::fill_n(m_coarse.begin() + static_cast<std::ptrdiff_t>(m_coarse_count), k_block, 0.0f);
}

const std::vector<float>& SimilarityStretch::Mix() const { return m_channels == 2 ? m_mix : m_input[0]; }

void SimilarityStretch::PlaceSegment(Destination& destination)
{
    const SimilarityGeometry& g = m_geometry;
    const double position = m_previous < 0.0 ? m_nominal : ChosenPosition(m_previous + static_cast<double>(g.hop));
    const auto start = static_cast<std::int64_t>(std::floor(position));
    const bool whole = position == static_cast<double>(start);
    const std::array<float, k_taps> taps = whole ? std::array<float, k_taps> {} : interpolator(position - static_cast<double>(start));

    const std::vector<float>& window = m_previous < 0.0 ? g.first_window : g.window;
    m_scratch.resize(g.segment);
    for (int c = 0; c < m_channels; ++c) {
        // The segment as it stands at a whole frame, or read between frames into the scratch.
        const float* values = m_input[c].data() + At(start);
        if (!whole) {
            correlate(m_input[c].data() + At(start - k_taps_before), taps.data(), k_taps, m_scratch.data(), g.segment);
            values = m_scratch.data();
        }
        add_shaped(values, window.data(), m_pending[c].data(), m_finished[c].data(), g.overlap, g.hop, g.segment);
    }
    HoldFinishedHop(destination);
    m_previous = position;
    m_nominal += m_rate * static_cast<double>(g.hop);
}

double SimilarityStretch::ChosenPosition(double continuation) const
{
    const SimilarityGeometry& g = m_geometry;
    const auto nominal = static_cast<std::int64_t>(std::floor(m_nominal));
    const auto search = static_cast<std::int64_t>(g.search);
    const auto template_start = static_cast<std::int64_t>(std::floor(continuation));

    std::int64_t low = nominal - search;
    std::int64_t high = nominal + search;
    // Input at the continuation and after it plays in the next segment's overlap; slower than 1,
    // the input from `low` on may play twice. An onset there must come out once, so the segment
    // continues the last one exactly, as far as the rate lets the position drift.
    std::int64_t onset_from = template_start;
    if (m_rate >= 1.0) {
        // Going forward, input behind the continuation would be heard twice.
        low = std::max(low, template_start);
        high = std::max(high, low);
    } else {
        // Going slower, input ahead of the continuation would be skipped.
        high = std::min(high, template_start);
        low = std::min(low, high);
        onset_from = low;
    }
    const double drift = continuation - m_nominal;
    if (drift <= static_cast<double>(g.search) && -drift <= static_cast<double>(g.segment)
        && RisesSuddenly(onset_from, template_start + static_cast<std::int64_t>(g.overlap)))
        return continuation;
    if (m_rate < 1.0 || -drift > static_cast<double>(g.hold))
        return MatchingPosition(low, high, continuation).position;

    // An early join while the input lags the rate's position, never one that would run ahead of it.
    const std::int64_t skip_from = template_start + static_cast<std::int64_t>(g.shortest_skip);
    if (drift >= 0.0 || skip_from > nominal + search)
        return continuation;
    const Match early = MatchingPosition(skip_from, nominal + search, continuation, k_early_coarse_similarity);
    return early.peak && early.similarity >= k_early_similarity ? early.position : continuation;
}

SimilarityStretch::Match SimilarityStretch::MatchingPosition(std::int64_t low, std::int64_t high, double continuation,
                                                             double least_coarse_similarity) const
{
    const SimilarityGeometry& g = m_geometry;
    const float* signal = Mix().data();
    const std::size_t length = g.overlap;
    const auto template_start = static_cast<std::int64_t>(std::floor(continuation));
    const float* original = signal + At(template_start);
    m_template.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        m_template[i] = original[i] * g.match_taper[i];

    // Fine: from the coarse offset, frame by frame towards the higher correlation until neither
    // neighbour is higher, at most the frames summed (and one) away. Correlations of voice and
    // tones change slowly from frame to frame, so the climb reaches the peak the coarse offset lies
    // near in a few steps, where a scan of every offset would cost many more. Then on by the
    // precision taper's correlations to their own peak, a frame or so away at most, and between
    // offsets to where the cosine through its three correlations peaks.
    const Coarse coarse = CoarseOffset(low, high);
    if (coarse.similarity < least_coarse_similarity)
        return { continuation, coarse.similarity, false };
    const std::int64_t centre = coarse.offset;
    const auto reach = static_cast<std::int64_t>(g.decimation + k_fine_margin);
    const Climbed chosen = ClimbToPeak(m_template, centre, std::max(low, centre - reach), std::min(high, centre + reach));
    m_precise_template.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        m_precise_template[i] = original[i] * g.precision_taper[i];
    const Climbed precise = ClimbToPeak(m_precise_template, chosen.offset, low, high);
    const FittedPeak peak = fitted_peak(precise.before, precise.peak, precise.after);
    const double position = static_cast<double>(precise.offset) + peak.fraction + (continuation - static_cast<double>(template_start));

    const double template_energy = dot(m_precise_template.data(), original, length);
    const double input_energy = weighted_energy(signal + At(precise.offset), g.precision_taper.data(), length);
    const double strength = std::sqrt(template_energy * input_energy);
    const double similarity = strength > 0.0 ? peak.height / strength : 0.0;
    const bool interior = precise.before <= precise.peak && precise.after <= precise.peak;
    return { similarity >= k_steady_similarity ? position : std::round(position), similarity, interior };
}

SimilarityStretch::Coarse SimilarityStretch::CoarseOffset(std::int64_t low, std::int64_t high) const
{
    const SimilarityGeometry& g = m_geometry;
    const auto width = static_cast<std::int64_t>(g.decimation);
    const std::size_t coarse_length = g.overlap / g.decimation;

    // The offsets that are whole multiples of the sums' width, compared on the stream's sums
    // (every fourth offset at 22,050 Hz, on sums of four frames) and scored by correlation over
    // the candidate's strength; a range too narrow to hold one is its own low end.
    const std::int64_t first = (low + width - 1) / width;
    const std::int64_t last = high / width;
    if (first > last)
        return { low, 1.0 };
    const auto offsets = static_cast<std::size_t>(last - first + 1);
    m_coarse_template.resize(coarse_length);
    decimate(m_template.data(), g.decimation, coarse_length, m_coarse_template.data());
    const float* signal = m_coarse.data() + (first - m_coarse_first);
    // The correlations come a block of offsets at a time; offsets past the last read the zeros
    // after the sums.
    m_coarse_scores.resize(whole_blocks(offsets));
    correlate(signal, m_coarse_template.data(), coarse_length, m_coarse_scores.data(), whole_blocks(offsets));
    double strength = 0.0;
    for (std::size_t i = 0; i < coarse_length; ++i)
        strength += static_cast<double>(signal[i]) * signal[i];
    const double quiet = static_cast<double>(coarse_length);
    std::size_t best_coarse = 0;
    double best_score = -1e300;
    for (std::size_t j = 0; j < offsets; ++j) {
        const double score = m_coarse_scores[j] / std::sqrt(std::max(strength, 0.0) + quiet);
        if (score > best_score) {
            best_score = score;
            best_coarse = j;
        }
        const double leaving = signal[j];
        const double entering = signal[j + coarse_length];
        strength += entering * entering - leaving * leaving;
    }
    double template_strength = quiet;
    for (const float sum : m_coarse_template)
        template_strength += static_cast<double>(sum) * sum;
    return { (first + static_cast<std::int64_t>(best_coarse)) * width, best_score / std::sqrt(template_strength) };
}

SimilarityStretch::Climbed SimilarityStretch::ClimbToPeak(const std::vector<float>& shaped, std::int64_t from,
                                                          std::int64_t low, std::int64_t high) const
{
    const float* signal = Mix().data();
    const auto correlation = [&](std::int64_t offset) {
        return static_cast<double>(dot(shaped.data(), signal + At(offset), shaped.size()));
    };
    Climbed at { from, correlation(from - 1), correlation(from), correlation(from + 1) };
    for (;;) {
        if (at.after > at.peak && at.offset < high) {
            at.before = at.peak;
            at.peak = at.after;
            at.after = correlation(++at.offset + 1);
        } else if (at.before > at.peak && at.offset > low) {
            at.after = at.peak;
            at.peak = at.before;
            at.before = correlation(--at.offset - 1);
        } else {
            return at;
        }
    }
}

bool SimilarityStretch::RisesSuddenly(std::int64_t from, std::int64_t to) const
{
    const auto block = static_cast<std::int64_t>(m_geometry.overlap / k_rise_blocks);
    const float* signal = Mix().data();
    const double floor = static_cast<double>(block) * k_rise_floor * k_rise_floor;
    double before = -1.0;
    for (std::int64_t start = from - block; start < to; start += block) {
        const float* values = signal + At(start);
        const double energy = dot(values, values, static_cast<std::size_t>(block));
        if (before >= 0.0 && energy > k_rise_ratio * before + floor)
            return true;
        before = energy;
    }
    return false;
}

void SimilarityStretch::HoldFinishedHop(Destination& destination)
{
    const std::size_t hop = m_geometry.hop;
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::size_t bytes_added = hop * FrameBytes();
    std::uint8_t* bytes = nullptr;
    if (m_held_from == m_held_to && destination.used + bytes_added <= destination.room) {
        bytes = destination.bytes + destination.used;
        destination.used += bytes_added;
    } else {
        if (m_held_to + bytes_added > m_held.size() && m_held_from > 0) {
            std::memmove(m_held.data(), m_held.data() + m_held_from, m_held_to - m_held_from);
            m_held_to -= m_held_from;
            m_held_from = 0;
        }
        grow(m_held, m_held_to + bytes_added);
        bytes = m_held.data() + m_held_to;
        m_held_to += bytes_added;
    }
    // A block of frames at a time is interleaved into aligned samples and copied out from there.
    std::int16_t wide[2 * k_convert_frames];
    std::uint8_t narrow[2 * k_convert_frames];
    const float* first = m_finished[0].data();
    const float* second = channels == 2 ? m_finished[1].data() : nullptr;
    for (std::size_t from = 0; from < hop; from += k_convert_frames) {
        const std::size_t count = std::min(k_convert_frames, hop - from);
        const std::size_t samples = count * channels;
        if (m_bytes_per_sample == 2) {
            interleave(first + from, second ? second + from : nullptr, wide, count);
            std::memcpy(bytes + 2 * from * channels, wide, 2 * samples);
        } else {
            for (std::size_t c = 0; c < channels; ++c) {
                const float* finished = m_finished[c].data() + from;
                for (std::size_t j = 0; j < count; ++j) {
                    const float level = std::clamp(finished[j] / k_eight_bit_scale + k_eight_bit_silence, 0.0f, 255.0f);
                    narrow[j * channels + c] = static_cast<std::uint8_t>(level + 0.5f);
                }
            }
            std::memcpy(bytes + from * channels, narrow, samples);
        }
    }
}

void SimilarityStretch::DropConsumedInput()
{
    const SimilarityGeometry& g = m_geometry;
    std::int64_t keep_from = static_cast<std::int64_t>(std::floor(m_nominal)) - static_cast<std::int64_t>(g.search);
    if (m_previous >= 0.0)
        keep_from = std::min(keep_from, static_cast<std::int64_t>(std::floor(m_previous)) + static_cast<std::int64_t>(g.hop - g.overlap / k_rise_blocks));
    keep_from -= static_cast<std::int64_t>(g.overlap / k_rise_blocks) + k_taps;
    const std::size_t dropped = At(std::max(keep_from, m_input_start));
    // Input is moved only once this much has been consumed: what is kept (the look-ahead and the
    // rest of the call's input) is moved at most once per its own length consumed, however the
    // input is cut, and in buffers of a tenth of a second about once per eight of it.
    if (dropped < std::max<std::size_t>(g.segment * k_drop_segments, m_input_frames / 2))
        return;
    for (int c = 0; c < m_channels; ++c)
        std::copy(m_input[c].begin() + static_cast<std::ptrdiff_t>(dropped),
                  m_input[c].begin() + static_cast<std::ptrdiff_t>(m_input_frames), m_input[c].begin());
    if (m_channels == 2)
        std::copy(m_mix.begin() + static_cast<std::ptrdiff_t>(dropped),
                  m_mix.begin() + static_cast<std::ptrdiff_t>(m_input_frames), m_mix.begin());
    m_input_frames -= dropped;
    m_input_start += static_cast<std::int64_t>(dropped);
    // Sums that end before the kept input go too, and the zeros after the rest move with them.
    const std::int64_t kept_from = m_input_start / static_cast<std::int64_t>(g.decimation);
    const auto gone = static_cast<std::size_t>(kept_from - m_coarse_first);
    std::copy(m_coarse.begin() + static_cast<std::ptrdiff_t>(gone),
              m_coarse.begin() + static_cast<std::ptrdiff_t>(m_coarse_count + k_block), m_coarse.begin());
    m_coarse_count -= gone;
    m_coarse_first = kept_from;
}

}
