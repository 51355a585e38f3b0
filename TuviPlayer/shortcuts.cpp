#include "TuviPlayer/shortcuts.h"

#include "TuviPlayer/player_texts.h"

#include "platform/base/error.h"
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <utility>

namespace tuvi::player {

namespace {

// How far the arrow keys move: the position in milliseconds, the volume in automation percent.
constexpr int32_t k_seek_step_ms = 5000;
constexpr int32_t k_volume_step_percent = 10;

}

void act_on_shortcut(PlayerController& controller, ui::KeyCode& key, ui::ShiftState shift)
{
    // Keys with Ctrl or Alt belong to the container.
    if (shift & (ui::ssCtrl | ui::ssAlt))
        return;
    const PlayerModel& model = std::as_const(controller).model();
    switch (key) {
    case ui::VK_SPACE:
        if (model.play_state() == PlayState::Playing)
            controller.Pause();
        else
            controller.Play();
        break;
    case ui::VK_LEFT:
    case ui::VK_RIGHT: {
        int32_t step = key == ui::VK_LEFT ? -k_seek_step_ms : k_seek_step_ms;
        int64_t target = std::max<int64_t>(0, int64_t(model.current_position()) + step);
        if (model.duration() > 0)
            target = std::min<int64_t>(target, model.duration());
        controller.SetPosition(static_cast<int32_t>(target));
        break;
    }
    case ui::VK_UP:
    case ui::VK_DOWN:
        controller.WriteVolume(
            controller.VolumePercent() + (key == ui::VK_UP ? k_volume_step_percent : -k_volume_step_percent));
        break;
    case ui::VK_OEM_4:
    case ui::VK_OEM_6: {
        const int buttons = PlayerModel::k_speed_buttons;
        int32_t speed = model.play_speed();
        int current = speed >= 0 && speed < buttons ? speed : 0;
        int next = std::clamp(current + (key == ui::VK_OEM_4 ? -1 : 1), 0, buttons - 1);
        controller.SelectSpeed(next);
        break;
    }
    case 'M':
        controller.ToggleMute();
        break;
    case 'F':
        controller.ToggleFullScreen();
        break;
    case 'C':
        controller.ToggleCaption();
        break;
    case 'B':
        // A bookmark that cannot be written is told to the learner: no script is waiting for it.
        try {
            controller.BookMark();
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
