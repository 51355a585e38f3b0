/*
 * Reads and writes the per-user stretch choice in the current user's hive, where only the number 1
 * picks the similarity routine.
 */
#include "speedfilter/stretch_setting.h"

#include "platform/registry/registry.h"

#include <exception>

namespace tuvi::speedfilter {

bool high_quality_stretch_chosen()
{
    try {
        const std::optional<registry::Key> key = registry::Registry::user().open_key(registry::Hive::current_user, k_stretch_setting_key);
        // A missing key or value reads as 0, and any std::exception reads as false.
        return key && key->get_dword(k_stretch_setting_value).value_or(0) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

void choose_high_quality_stretch(bool chosen)
{
    registry::Registry::user().create_key(registry::Hive::current_user, k_stretch_setting_key)
        .set_dword(k_stretch_setting_value, chosen ? 1 : 0);
}

}
