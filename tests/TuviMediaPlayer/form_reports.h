#pragma once

// What a test of the player's form sets up around it: its own registry, rate block and sound file
// (SDL's disk driver), and the form's reports kept as the lines "code value" the page would send.

#include "TuviMediaPlayer/form.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/own_rate_block.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tuvi::test {

inline void prepare_form_test(const std::filesystem::path& played_sound)
{
    TempRegistry::use();
    use_own_rate_block();
    play_sound_into(played_sound);
}

inline void keep_reports(mediaplayer::TMediaPlayerForm& form, std::vector<std::string>& reports)
{
    form.on_position = [&reports](int64_t ms) { reports.push_back("122 " + std::to_string(ms)); };
    form.on_duration = [&reports](int64_t ms) { reports.push_back("123 " + std::to_string(ms)); };
    form.on_play_state = [&reports](int32_t state) { reports.push_back("124 " + std::to_string(state)); };
    form.on_status = [&reports](const std::string& text) { reports.push_back("125 " + text); };
}

}
