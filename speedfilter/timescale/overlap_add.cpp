#include "speedfilter/timescale/overlap_add.h"

#include "speedfilter/timescale/widest_vectors.h"

#include <algorithm>

namespace tuvi::timescale {

namespace {

// One channel of one segment. The product is formed in double precision and truncated before the
// addition, and every sum is clamped on its own: the output samples depend on exactly this order.
// The loop has no branches and no aliasing, so the compiler can turn it into vector code.
template <typename Sample, int Low, int High>
TUVI_WIDEST_VECTORS void add_channel(std::span<const double> window,
                                     const Sample* __restrict input, Sample* __restrict output)
{
    for (std::size_t i = 0; i < window.size(); ++i) {
        const int placed = static_cast<int>(static_cast<double>(input[i]) * window[i]);
        output[i] = static_cast<Sample>(std::clamp(placed + static_cast<int>(output[i]), Low, High));
    }
}

template <typename Sample, int Low, int High>
void add_segment(std::size_t input_position, std::size_t& output_position,
                 std::span<const double> window, std::size_t hop, const Sample* input0,
                 const Sample* input1, Sample* output0, Sample* output1)
{
    add_channel<Sample, Low, High>(window, input0 + input_position, output0 + output_position);
    if (input1 && output1)
        add_channel<Sample, Low, High>(window, input1 + input_position, output1 + output_position);
    output_position += hop;
}

}

void OverlapAddSegment(std::size_t input_position, std::size_t& output_position,
                       std::span<const double> window, std::size_t hop,
                       const std::uint8_t* input0, const std::uint8_t* input1,
                       std::uint8_t* output0, std::uint8_t* output1)
{
    add_segment<std::uint8_t, 0, 255>(input_position, output_position, window, hop, input0, input1,
                                      output0, output1);
}

void OverlapAddSegment(std::size_t input_position, std::size_t& output_position,
                       std::span<const double> window, std::size_t hop,
                       const std::int16_t* input0, const std::int16_t* input1,
                       std::int16_t* output0, std::int16_t* output1)
{
    add_segment<std::int16_t, -32768, 32767>(input_position, output_position, window, hop, input0,
                                             input1, output0, output1);
}

}
