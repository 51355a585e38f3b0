// The player's keyboard shortcuts: each key stands for a gesture of the transport bar or an
// automation method and goes through that same method, so the page sees the same statements and
// events as from the mouse or from script.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_texts.h"

#include "platform/base/error.h"
#include "platform/ui/dialogs.h"

#include <algorithm>

namespace tuvi::player {

namespace {

// How far the arrow keys move: the position in milliseconds, the volume in automation percent.
constexpr int32_t k_seek_step_ms = 5000;
constexpr int32_t k_volume_step_percent = 10;

}

void TTuviPlayerLibrary::FormKeyDown(ui::KeyCode& key, ui::ShiftState shift)
{
    // Keys with Ctrl or Alt belong to the container.
    if (shift & (ui::ssCtrl | ui::ssAlt))
        return;
    switch (key) {
    case ui::VK_SPACE:
        if (m_model.play_state() == PlayState::Playing)
            Pause();
        else
            Play();
        break;
    case ui::VK_LEFT:
    case ui::VK_RIGHT: {
        int32_t step = key == ui::VK_LEFT ? -k_seek_step_ms : k_seek_step_ms;
        int64_t target = std::max<int64_t>(0, int64_t(m_model.current_position()) + step);
        if (m_model.duration() > 0)
            target = std::min<int64_t>(target, m_model.duration());
        SetPosition(static_cast<int32_t>(target));
        break;
    }
    case ui::VK_UP:
    case ui::VK_DOWN:
        WriteVolume(VolumePercent() + (key == ui::VK_UP ? k_volume_step_percent : -k_volume_step_percent));
        break;
    case ui::VK_OEM_4:
    case ui::VK_OEM_6: {
        const int buttons = static_cast<int>(Speed.size());
        int32_t speed = m_model.play_speed();
        int current = speed >= 0 && speed < buttons ? speed : 0;
        int next = std::clamp(current + (key == ui::VK_OEM_4 ? -1 : 1), 0, buttons - 1);
        Speed0Click(*Speed[next]);
        break;
    }
    case 'M':
        ToggleMute();
        break;
    case 'F':
        ToggleFullScreen();
        break;
    case 'C':
        ToggleCaption();
        break;
    case 'B':
        // A bookmark that cannot be written is told to the learner: no script is waiting for it.
        try {
            BookMark();
        } catch (const base::Error& error) {
            ui::message_box(error.ansi(), text::k_caption, ui::MessageIcon::information, ui::MessageButtons::ok);
        }
        break;
    case ui::VK_F1:
        ui::message_box(text::k_shortcut_help, text::k_caption, ui::MessageIcon::information, ui::MessageButtons::ok);
        break;
    default:
        return;
    }
    key = 0;
}

}
