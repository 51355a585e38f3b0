#pragma once

// velotune --graph: the same stretch as stretch_file, played through the media pipeline the way a
// player plays it. The WAV source is added to a filter graph and its output rendered through the
// filters `mapper` lists: the graph builder inserts the registered speed filter by its merit and
// ends in the WAV-writing renderer, which
// writes OUT to round(frames / rate) frames as the direct mode does: silence follows the file so
// that the filter plays out what it holds, and the renderer stops at that length. 8- and 16-bit
// PCM WAV files only. The rate goes to the filter through the rate block, held open for the run.
// When the speed filter is not registered the graph connects the source straight to the
// renderer; the output is then a copy, and `notes` is told so. Called once by main; failures
// throw tuvi::base::Error and leave no output.

#include "tools/velotune/command_line.h"

#include <ostream>

namespace tuvi::media {
class FilterMapper;
}

namespace tuvi::velotune {

void stretch_through_graph(const Options& options, media::FilterMapper& mapper, std::ostream& notes);

}
