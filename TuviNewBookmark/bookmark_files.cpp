// The bookmark control's file operations: writing and reading the lecture's bookmark file and
// preparing the bookmark folder. Part of TTuviBookmarkControl (form.h).

#include "TuviNewBookmark/form.h"

#include "TuviNewBookmark/bookmark_file_access.h"
#include "TuviNewBookmark/bookmark_paths.h"
#include "TuviNewBookmark/tbm_format.h"
#include "TuviNewBookmark/tbm_reader.h"
#include "TuviNewBookmark/tbm_writer.h"
#include "platform/base/error.h"
#include "platform/image/bitmap.h"

#include <optional>
#include <vector>

namespace tuvi::bookmark {

void TTuviBookmarkControl::set_TBMDir(std::string dir)
{
    m_TBMDir = std::move(dir);
    if (!m_TBMDir.empty())
        create_missing_folders(temp_folder_path(m_TBMDir));
}

void TTuviBookmarkControl::set_MediaID(std::string media_id)
{
    check_media_id(media_id);
    m_MediaID = std::move(media_id);
}

void TTuviBookmarkControl::SaveBookMark()
{
    m_BMFile = bookmark_file_path(m_TBMDir, m_MediaID);
    // A slot whose picture has gone, or could not be stored, is left out; the slot itself stays.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<int32_t> times;
    for (int slot = 0; slot < m_BMSlotCount && pictures.size() < k_tbm_max_written_records; ++slot) {
        if (m_BMImages[slot].empty())
            continue;
        std::optional<std::vector<uint8_t>> picture = read_whole_file(file_system_path(m_BMImages[slot]), image::Bitmap::max_file_bytes);
        if (!picture || picture->size() > static_cast<size_t>(k_tbm_field_max))
            continue;
        pictures.push_back(std::move(*picture));
        times.push_back(m_BMTimes[slot]);
    }
    std::vector<TbmEntry> entries;
    for (size_t i = 0; i < pictures.size(); ++i)
        entries.push_back({ pictures[i], times[i] });
    replace_file(file_system_path(m_BMFile), write_tbm(entries));
    m_BookmarkCount = static_cast<int32_t>(entries.size());
}

void TTuviBookmarkControl::LoadBookMark()
{
    m_BMLoaded = false;
    std::string path = bookmark_file_path(m_TBMDir, m_MediaID);
    std::optional<std::vector<uint8_t>> file = read_whole_file(file_system_path(path), k_tbm_max_file_bytes);
    if (!file)
        return;
    std::optional<TbmContents> contents = read_tbm(*file);
    if (!contents)
        return;
    m_BMFile = path;
    m_BookmarkCount = contents->count;
    if (contents->count <= 0)
        return;
    for (size_t i = 0; i < contents->records.size() && m_BMSlotCount < k_slot_count; ++i) {
        const TbmRecord& record = contents->records[i];
        add_loaded_record(static_cast<int>(i + 1), record.picture, record.text, record.time_ms);
    }
    m_BMLoaded = true;
}

void TTuviBookmarkControl::add_loaded_record(int position, std::span<const uint8_t> picture,
    std::span<const uint8_t> text, int32_t Time)
{
    std::string picture_path = temp_picture_path(m_TBMDir, position);
    bool picture_written = write_whole_file(file_system_path(picture_path), picture);
    if (!text.empty())
        write_whole_file(file_system_path(temp_text_path(m_TBMDir)), text);
    if (!picture_written)
        return;
    try {
        place_tile(make_tile(picture_path), picture_path, Time);
    } catch (const base::Error&) {
        // A picture the image component cannot read gets no tile, like one that could not be
        // written: the records after it still load.
    }
}

}
