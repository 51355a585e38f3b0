#pragma once

// The learner's choice of stretch, kept per user in the registry: the value "HighQualityStretch"
// (a number) of the key "Software\Tuvi\Velotune" under the current user's hive; 1 chooses the
// waveform-similarity stretch, 0 or no value the speed filter's own routine. The speed filter
// reads it when a stream starts (on the thread that runs the graph); the native media player's
// HighQualityStretch property writes it on the page's thread. Other processes may read and write
// it meanwhile: each access is one registry transaction.

namespace tuvi::speedfilter {

inline constexpr const char* k_stretch_setting_key = "Software\\Tuvi\\Velotune";
inline constexpr const char* k_stretch_setting_value = "HighQualityStretch";

// Whether the user chose the higher-quality stretch; false when the registry cannot be read, so
// that a broken registry plays the default.
bool high_quality_stretch_chosen();

// Stores the choice. Throws tuvi::base::Error when the registry cannot be written.
void choose_high_quality_stretch(bool chosen);

}
