/*
 * Keeps per-media resume positions as DWORD values under one current-user registry key. Both
 * position and remember name the value through media_key. remember writes only positions that
 * worth_resuming accepts and deletes the value otherwise, so finishing near an end clears an old
 * entry. Registry errors are swallowed, so a failed read yields no position.
 */
#include "TuviMediaPlayer/resume_store.h"

#include "platform/base/error.h"
#include "platform/registry/registry.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace tuvi::mediaplayer {

namespace {

constexpr const char* k_resume_key = "Software\\Tuvi\\TuviMediaPlayer\\Resume";

}

bool ResumeStore::worth_resuming(int64_t position_ms, int64_t length_ms)
{
    // With a length of 100000 ms, positions 30000..70000 qualify; a length under 60000 ms admits
    // none.
    return position_ms >= k_margin_ms && position_ms <= length_ms - k_margin_ms;
}

std::string ResumeStore::media_key(const std::string& media)
{
    std::error_code error;
    // Only existing regular files are made absolute; other media, and a file whose canonical form
    // fails, keep their text as given.
    if (!std::filesystem::is_regular_file(media, error))
        return media;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(media, error);
    return error ? media : absolute.string();
}

std::optional<int64_t> ResumeStore::position(const std::string& media, int64_t length_ms) const
{
    try {
        std::optional<registry::Key> key = registry::Registry::user().open_key(registry::Hive::current_user, k_resume_key);
        std::optional<uint32_t> kept = key ? key->get_dword(media_key(media)) : std::nullopt;
        if (kept && worth_resuming(*kept, length_ms))
            return *kept;
    } catch (const base::Error&) {
    }
    return std::nullopt;
}

void ResumeStore::remember(const std::string& media, int64_t position_ms, int64_t length_ms)
{
    try {
        registry::Registry& registry = registry::Registry::user();
        // The uint32_t bound keeps the cast below from wrapping a position past about 49.7 days.
        if (worth_resuming(position_ms, length_ms) && position_ms <= std::numeric_limits<uint32_t>::max()) {
            registry.create_key(registry::Hive::current_user, k_resume_key)
                .set_dword(media_key(media), static_cast<uint32_t>(position_ms));
        } else if (std::optional<registry::Key> key = registry.open_key(registry::Hive::current_user, k_resume_key)) {
            key->delete_value(media_key(media));
        }
    } catch (const base::Error&) {
    }
}

}
