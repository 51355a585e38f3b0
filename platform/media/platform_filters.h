#pragma once

// The platform's own filters: the WAV file source (never chosen by the graph builder on its own)
// and the WAV-writing renderer (merit MERIT_PREFERRED, input: PCM audio). They belong to the
// platform as an installed platform's own filters do, declared once here: the graph builder
// offers them beside the filters the mapper finds in the registry and makes them in this process,
// so no graph writes them into the user's registry. The media library still serves them through
// its exports as any filter library does, for the tools that describe a library. Any thread.

#include "platform/com/com_ptr.h"
#include "platform/media/filter.h"
#include "platform/media/filter_setup.h"

#include <vector>

namespace tuvi::media {

// Their setup data, as a filter library registers it.
const std::vector<FilterSetup>& platform_filters();

// Makes a filter of `clsid` with one reference: one of the platform's own here, any other through
// its registered library (com::create_instance, which leaves the reason in the error info).
com::HRESULT create_filter(const com::Guid& clsid, com::ComPtr<IBaseFilter>& filter);

}
