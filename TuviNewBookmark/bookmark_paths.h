#pragma once

// Where the bookmark control keeps its files, all under its bookmark folder (TBMDir):
//
//   TBMDir/onlinebm_MEDIAID.tbm        the bookmark file of one lecture
//   TBMDir/temp/onlineimageN.jpg       the picture of record N (1-based) of the last file loaded
//   TBMDir/temp/onlinebm.txt           the text of the last record loaded that had one
//
// Paths are texts in code page 949, as the control keeps every text; file_system_path() turns one
// into the file system's form. UI thread, with the control.

#include <filesystem>
#include <string>
#include <string_view>

namespace tuvi::bookmark {

// Throws tuvi::base::Error for an empty TBMDir, which names no folder: the bookmark file would
// otherwise land at the root of the file system.
void check_bookmark_folder(std::string_view tbm_dir);

// Checks the folder first (check_bookmark_folder).
std::string bookmark_file_path(const std::string& tbm_dir, const std::string& media_id);
std::string temp_folder_path(const std::string& tbm_dir);
std::string temp_picture_path(const std::string& tbm_dir, int position);
std::string temp_text_path(const std::string& tbm_dir);

std::filesystem::path file_system_path(std::string_view ansi_path);

// Creates each missing folder along `ansi_path`, from the first level down; a run of separators
// counts as one. A folder that cannot be made is passed over: the file operations that need it
// fail later on their own terms.
void create_missing_folders(std::string_view ansi_path);

// The media identifier becomes part of a file name, so it must not lead anywhere else: throws
// tuvi::base::Error for one that holds a path separator (either kind) or a NUL, or is "." or "..".
void check_media_id(std::string_view media_id);

}
