#pragma once

// Where the learner left off in each lecture, so that the next open goes on from there. Kept in
// the user's registry (Registry::user()), under the current user's key
// "Software\Tuvi\TuviMediaPlayer\Resume": one integer value per media, named by the media (a
// local file by its absolute path), holding the position in milliseconds. A position within
// k_margin_ms of the start or of the end is not kept: a lecture left there starts from the start.
//
// The registry may fail (a full disk, a broken file): resuming is a convenience, so a failure
// only means that nothing is remembered or found. UI thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace tuvi::mediaplayer {

class ResumeStore {
public:
    // Close to either end a learner is starting or has finished, not pausing in the middle.
    static constexpr int64_t k_margin_ms = 30000;

    // The position to go on from in `media` of that length, when one is kept and still lies
    // clear of both ends.
    std::optional<int64_t> position(const std::string& media, int64_t length_ms) const;
    // Keeps the position, or forgets the media when the position is near either end.
    void remember(const std::string& media, int64_t position_ms, int64_t length_ms);

    // Whether a position lies clear of both ends of a media of that length.
    static bool worth_resuming(int64_t position_ms, int64_t length_ms);
    // The name a media is kept under: a local file's absolute path, anything else as it is.
    static std::string media_key(const std::string& media);
};

}
