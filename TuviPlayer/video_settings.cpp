// The media player's per-user video setting, seen to before every navigation of WPlayer while
// WMPPlayer is the back end: "UseVMROverlay" keeps the integer it held, or becomes 0 when it was
// missing or not an integer.

#include "TuviPlayer/TuviPlayer.h"

#include "platform/registry/registry.h"

#include <exception>
#include <optional>

namespace tuvi::player {

namespace {

constexpr const char* k_video_settings_key = "\\Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings\\";
constexpr const char* k_use_vmr_overlay = "UseVMROverlay";

}

void TTuviPlayerLibrary::WPlayerBeforeNavigate2(const std::u16string&)
{
    m_saved_vmr_overlay = -1;
    if (m_model.kinoplay())
        return;
    std::optional<registry::Key> key;
    try {
        key = registry::Registry::user().create_key(registry::Hive::current_user, k_video_settings_key);
    } catch (const std::exception&) {
        return; // a registry that cannot be opened is left as it is
    }
    try {
        std::optional<uint32_t> value = key->get_dword(k_use_vmr_overlay);
        if (value) {
            key->delete_value(k_use_vmr_overlay);
            m_saved_vmr_overlay = int32_t(*value);
            key->set_dword(k_use_vmr_overlay, 0);
        }
    } catch (const std::exception&) {
        // Ends the guarded steps; the value is written below all the same.
    }
    if (m_saved_vmr_overlay < 0)
        m_saved_vmr_overlay = 0;
    try {
        key->set_dword(k_use_vmr_overlay, uint32_t(m_saved_vmr_overlay));
    } catch (const std::exception&) {
        // The navigation goes on whatever the registry does.
    }
}

}
