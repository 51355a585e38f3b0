// Picture bookmarks: the picture shown, from the page's streaming player (through the shared frame
// block, after the page has been asked for it) or from the screen (WMPPlayer), written as a
// numbered JPEG and announced with BookmarkEvent.

#include "TuviPlayer/player_controller.h"

#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/snapshot_files.h"

#include "contracts/frame_block.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/image/jpeg.h"

#include <exception>
#include <filesystem>
#include <utility>

namespace tuvi::player {

namespace {

// Requests of the page held at once: the one whose wait runs and one more. Each costs a JPEG on
// the UI thread, and a page (or anyone who reaches the port) could send thousands in one write.
constexpr int k_snapshots_held = 2;

// The streamed picture is written half a second after the request, when no caller is left to hear
// that its folder is missing: the bookmark would be lost without a word.
void check_picture_folder(const std::string& picture_path)
{
    std::filesystem::path folder = std::filesystem::path(base::ansi_to_utf8(picture_path)).parent_path();
    if (!std::filesystem::is_directory(folder))
        throw base::Error(base::format("The bookmark picture folder \"%s\" does not exist. Load the bookmark strip "
                                       "of this TBMDir first, or create the folder.",
            base::path_for_message(folder).c_str()));
}

}

void PlayerController::BookMark()
{
    // Refused at once, where the caller hears of it, rather than after the page has answered.
    std::string first = snapshot_path(m_model.tbm_dir(), m_model.contents_key(), 1);
    if (m_model.kinoplay()) {
        check_picture_folder(first);
        ExecScript(statement::bookmark());
    } else {
        CaptureSnapshot();
    }
}

void PlayerController::CaptureSnapshot()
{
    if (!m_model.shows_picture())
        return;
    if (m_model.kinoplay()) {
        // The wait runs on the loop's clock: the page's player places its frame meanwhile. A request
        // that comes while one waits is served on the same tick, each with a picture of its own.
        if (m_snapshots_waiting >= k_snapshots_held) {
            m_view.show_status(base::format(text::k_bookmarks_dropped, ++m_snapshots_dropped));
            return;
        }
        ++m_snapshots_waiting;
        if (!m_timers.snapshot.enabled())
            m_timers.snapshot.set_enabled(true);
        return;
    }
    capture_screen();
    save_snapshot();
}

void PlayerController::SnapshotTimerTimer()
{
    m_timers.snapshot.set_enabled(false);
    for (int waiting = std::exchange(m_snapshots_waiting, 0); waiting > 0; --waiting) {
        try {
            capture_frame_block();
            save_snapshot();
        } catch (const std::exception&) {
            // No caller is left to hear of it (the request came from the page): no file, no event.
        }
    }
}

void PlayerController::capture_frame_block()
{
    std::optional<contracts::FramePicture> frame = contracts::read_frame_block(m_model.contents_key());
    if (!frame)
        return; // the last picture and its time go again
    std::filesystem::path bitmap_file = temporary_bitmap_path();
    std::filesystem::create_directories(bitmap_file.parent_path());
    base::replace_file_bytes(bitmap_file, contracts::frame_bmp_file(*frame));
    m_model.set_snapshot_seconds(int32_t(frame->time_ms / 1000));
    m_view.keep_bookmark_picture(contracts::frame_bitmap(*frame));
}

void PlayerController::capture_screen()
{
    m_model.set_snapshot_seconds(m_model.current_position() / 1000);
    m_view.keep_bookmark_picture(m_view.player_area_picture());
}

void PlayerController::save_snapshot()
{
    int32_t counter = m_model.next_snapshot();
    if (m_view.bookmark_picture().empty())
        return; // nothing was ever captured: no picture to write, nothing to announce
    std::string path = snapshot_path(m_model.tbm_dir(), m_model.contents_key(), counter);
    image::write_jpeg(base::ansi_to_utf8(path), m_view.bookmark_picture());
    m_model.set_snapshot_path(path);
    PostEvent(EventKind::BookmarkEventKind, m_model.snapshot_seconds(), path);
}

}
