#pragma once

// The platform's own filters, served by the media library itself as any filter library serves
// its filters: the WAV file source (never chosen by the graph on its own) and the WAV-writing
// renderer (merit MERIT_PREFERRED, input: PCM audio).

namespace tuvi::media {

// Makes sure that the user's registry lists the platform's filters as served by this very
// library, as an installed platform would; registers them when they are missing or registered
// from another copy of the library. Called by every new filter graph; a failure only means that
// rendering will not find the renderer.
void ensure_platform_filters_registered() noexcept;

}
