#pragma once

// The planar work buffers of the time-scale routine for one sample width, kept inside
// TimeScaleState across calls so that a steady stream of equal buffers allocates nothing and the
// audio carried from one call to the next never has to be copied into fresh arrays.
//
// For channel c (channel 1 is used by stereo streams only), with carry and held as kept by the
// state:
//   input[c]:  [0, carry) the input not yet consumed, starting at the next analysis position;
//              the call's new frames follow it.
//   output[c]: [0, held) finished output that did not fit the caller's buffer yet;
//              [held, held + carry) the unfinished output: the falling half of the last placed
//              segment, already windowed, then zeros. A call zero-fills the rest it needs.

#include <vector>

namespace tuvi::timescale {

template <typename Sample>
struct ChannelWork {
    std::vector<Sample> input[2];
    std::vector<Sample> output[2];
};

}
