/*
 * Small queries over filters and pins, which the graph builder combines while it renders and
 * undoes connections.
 */
#include "platform/media/graph_walk.h"

#include "platform/media/media_errors.h"

namespace tuvi::media {

using com::ComPtr;

std::vector<ComPtr<IPin>> pins_of(IBaseFilter* filter, PIN_DIRECTION direction)
{
    std::vector<ComPtr<IPin>> all;
    filter->EnumPins(all);
    std::vector<ComPtr<IPin>> chosen;
    for (const ComPtr<IPin>& pin : all) {
        PIN_DIRECTION its = PINDIR_INPUT;
        // A pin whose direction cannot be read is left out.
        if (SUCCEEDED(pin->QueryDirection(&its)) && its == direction)
            chosen.push_back(pin);
    }
    return chosen;
}

ComPtr<IPin> connected_to(IPin* pin)
{
    IPin* other = nullptr;
    // adopt takes over the reference that ConnectedTo returns; an unconnected pin gives an empty
    // pointer.
    return SUCCEEDED(pin->ConnectedTo(&other)) ? ComPtr<IPin>::adopt(other) : ComPtr<IPin> {};
}

bool is_renderer(IBaseFilter* filter)
{
    // A filter with no pins at all does not count as a renderer.
    return !pins_of(filter, PINDIR_INPUT).empty() && pins_of(filter, PINDIR_OUTPUT).empty();
}

ComPtr<IBaseFilter> filter_after(IPin* output)
{
    const ComPtr<IPin> input = output ? connected_to(output) : ComPtr<IPin> {};
    if (!input)
        return {};
    PIN_INFO info;
    input->QueryPinInfo(&info);
    return info.pFilter;
}

}
