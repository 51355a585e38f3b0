#include "TuviPlayer/video_settings.h"

#include "platform/registry/registry.h"

#include <exception>
#include <optional>

namespace tuvi::player {

namespace {

constexpr const char* k_video_settings_key = "\\Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings\\";
constexpr const char* k_use_vmr_overlay = "UseVMROverlay";

}

int32_t keep_video_overlay_setting()
{
    int32_t saved = -1;
    std::optional<registry::Key> key;
    try {
        key = registry::Registry::user().create_key(registry::Hive::current_user, k_video_settings_key);
    } catch (const std::exception&) {
        return saved; // a registry that cannot be opened is left as it is
    }
    try {
        std::optional<uint32_t> value = key->get_dword(k_use_vmr_overlay);
        if (value) {
            key->delete_value(k_use_vmr_overlay);
            saved = int32_t(*value);
            key->set_dword(k_use_vmr_overlay, 0);
        }
    } catch (const std::exception&) {
        // Ends the guarded steps; the value is written below all the same.
    }
    if (saved < 0)
        saved = 0;
    try {
        key->set_dword(k_use_vmr_overlay, uint32_t(saved));
    } catch (const std::exception&) {
        // The navigation goes on whatever the registry does.
    }
    return saved;
}

}
