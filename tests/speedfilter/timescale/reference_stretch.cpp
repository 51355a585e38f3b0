/*
 * Stretches time the slow, direct way so the faster routine can be compared against it. Input
 * carried from earlier calls is joined to the new frames. A 2000-frame raised-cosine segment is
 * read every 1000 input frames and overlap-added at 1000-frame output hops as often as the phase
 * allows. The unconsumed input and the partly summed output are saved in the state for the next
 * call. reference_set_rate limits the rate and decides whether the phase restarts.
 */
#include "tests/speedfilter/timescale/reference_stretch.h"

#include <cmath>

namespace tuvi::timescale::test {

namespace {

constexpr int k_segment = 2000;
constexpr int k_hop = 1000;

double window_value(int i)
{
    const int n = k_segment;
    const int k = i + 1;
    // k runs from 1 to 2000 over n+1, so neither end of the window reaches zero. At i = 999 the
    // cosine's argument is -pi/2001, which gives 0.99999938.
    return 0.5 * (1 + std::cos((2.0 * k / (n + 1) - 1) * 3.1415926535));
}

int read_sample(const std::uint8_t* at, int bytes)
{
    // Eight-bit samples are unsigned, 0..255. Sixteen-bit samples are little-endian and signed.
    if (bytes == 1)
        return at[0];
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

void write_sample(std::uint8_t* at, int bytes, int value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    if (bytes == 2)
        at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void overlap_add(const std::vector<int>& input, std::vector<int>& output, int a, int o, int bytes)
{
    const int low = bytes == 1 ? 0 : -32768;
    const int high = bytes == 1 ? 255 : 32767;
    for (int i = 0; i < k_segment; ++i) {
        // The product truncates toward zero before the add, and the sum then clamps to the width's
        // range.
        const int p = static_cast<int>(input[a + i] * window_value(i));
        int s = p + output[o + i];
        s = s < low ? low : (s > high ? high : s);
        output[o + i] = s;
    }
}

}

void reference_set_rate(ReferenceState& state, double rate)
{
    // The negated test also sends NaN to 1.0, because every comparison with NaN is false.
    if (!(rate >= 0.5 && rate <= 8.0))
        rate = 1.0;
    // Only a change in whole tenths restarts the phase. Going from 1.5 to 1.55 gives 15 both
    // times, so the phase is kept.
    if (static_cast<int>(rate * 10) != static_cast<int>(state.rate * 10))
        state.phase = 0.0;
    state.rate = rate;
}

std::optional<std::vector<std::uint8_t>> reference_stretch(ReferenceState& state, int channels,
                                                           int bits_per_sample,
                                                           std::span<const std::uint8_t> input)
{
    // At rate 1.0, or at widths other than 8 or 16 bits, the buffer passes unchanged.
    if (state.rate == 1.0 || (bits_per_sample != 8 && bits_per_sample != 16))
        return std::nullopt;
    const int b = bits_per_sample / 8;
    const int c_count = channels;
    const int n = static_cast<int>(input.size()) / b / c_count;
    const int t = static_cast<int>(state.carry_length) + n;
    // There are two arrays of each kind, so channels must be 1 or 2.
    std::vector<int> in[2], out[2];
    for (int c = 0; c < c_count; ++c) {
        in[c].assign(t, 0);
        out[c].assign(2 * t, 0);
        for (std::size_t j = 0; j < state.carry_length; ++j) {
            in[c][j] = state.carried_input[c][j];
            out[c][j] = state.pending_output[c][j];
        }
        for (int j = 0; j < n; ++j)
            in[c][state.carry_length + j] = read_sample(&input[(j * c_count + c) * b], b);
    }
    int a = 0;
    int o = 0;
    // Each pass consumes one 1000-frame input hop. Each placement adds the rate to the phase, and
    // each input hop subtracts 1. At rate 1.5 from phase 0: place (1.5), hop (0.5), skip, hop
    // (-0.5), place (1.0), hop (0.0). That gives two placements per three input hops.
    while (t - a >= k_segment) {
        while (state.phase <= 0.0) {
            for (int c = 0; c < c_count; ++c)
                overlap_add(in[c], out[c], a, o, b);
            o += k_hop;
            state.phase = state.phase + state.rate;
        }
        a += k_hop;
        state.phase = state.phase - 1.0;
    }
    // The frames left from a are carried over, along with the output from o on, which later
    // segments still add to. Only the first o output frames are final.
    const int r = t - a;
    for (int c = 0; c < c_count; ++c) {
        state.carried_input[c].assign(in[c].begin() + a, in[c].begin() + a + r);
        state.pending_output[c].assign(out[c].begin() + o, out[c].begin() + o + r);
    }
    state.carry_length = static_cast<std::size_t>(r);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(o * c_count * b));
    // Frames are written back interleaved, in the same layout as the input.
    for (int j = 0; j < o; ++j)
        for (int c = 0; c < c_count; ++c)
            write_sample(&bytes[(j * c_count + c) * b], b, out[c][j]);
    return bytes;
}

}
