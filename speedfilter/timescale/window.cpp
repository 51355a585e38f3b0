#include "speedfilter/timescale/window.h"

#include <cmath>

namespace tuvi::timescale {

namespace {

// The ten-decimal value the stretched audio has always been computed with; the full-precision
// constant would change the window in its last bits and with it the output samples.
constexpr double k_pi = 3.1415926535;

}

void MakeWindow(std::span<double> window)
{
    const double n = static_cast<double>(window.size());
    for (std::size_t k = 1; k <= window.size(); ++k)
        window[k - 1] = 0.5 * (1.0 + std::cos((2.0 * static_cast<double>(k) / (n + 1.0) - 1.0) * k_pi));
}

const std::array<double, k_segment_length>& SegmentWindow()
{
    static const std::array<double, k_segment_length> window = [] {
        std::array<double, k_segment_length> values {};
        MakeWindow(values);
        return values;
    }();
    return window;
}

}
