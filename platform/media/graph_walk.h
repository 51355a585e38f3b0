#pragma once

// Walking a graph along its connections: the pins of a filter in one direction, the pin at the
// other end of a connection, and the filter after an output. Shared by the graph, which starts
// and stops filters in stream order, and the graph builder, which extends and prunes branches.
// Any thread that may call the filters' pins.

#include "platform/media/filter.h"

#include <vector>

namespace tuvi::media {

// The filter's pins of `direction`, in the filter's order.
std::vector<com::ComPtr<IPin>> pins_of(IBaseFilter* filter, PIN_DIRECTION direction);

// The pin `pin` is connected to; null when it is not connected.
com::ComPtr<IPin> connected_to(IPin* pin);

// A filter with input pins and no output pins: a branch of the graph ends in it.
bool is_renderer(IBaseFilter* filter);

// The filter whose input pin `output` is connected to; null when it is not connected.
com::ComPtr<IBaseFilter> filter_after(IPin* output);

}
