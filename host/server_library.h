#pragma once

// Calling a control library's registration entry point, as regsvr32 does: the library is loaded
// by its absolute path, the export found by name and called. Used by the register and unregister
// verbs on the main thread.

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace tuvi::host {

// The message for the user when the call fails (the library does not load: dlerror's text; it
// lacks the export; the export fails: its HRESULT in hex and the reason it left), or nothing.
std::optional<std::string> call_server_export(const std::filesystem::path& library, const char* export_name);

// Calls the export of every library named on the command line (paths made absolute), printing
// "<done_word> /abs/path" to `out` for each success and the message to `err` for each failure.
// Returns the exit status: failed when any library failed, usage when none was named.
int call_server_exports(std::span<const std::string> libraries, const char* export_name, const char* done_word,
    std::ostream& out, std::ostream& err);

}
