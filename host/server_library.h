#pragma once

// A control library as regsvr32 and a type-library viewer see it: loaded by its absolute path,
// its exports found by name and called. The register, unregister and describe verbs use it on
// the main thread. The library stays loaded for the life of the process: the process ends soon,
// and unloading code that registered thread-local state is not worth the risk.

#include "host/verbs.h"
#include "platform/com/registration.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tuvi::host {

class ServerLibrary {
public:
    // Loads the library at `path` (made absolute); throws tuvi::base::Error with dlerror's text
    // when it does not load.
    explicit ServerLibrary(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }

    // Calls the entry point `export_name` (DllRegisterServer...). The message for the user when
    // it fails (the library lacks it; it fails: the reason it left), or nothing.
    std::optional<std::string> call(const char* export_name) const;

    // The classes the library serves; throws tuvi::base::Error when it is no control library.
    const std::vector<com::ClassRegistration>& classes() const;

    // What a user knows each class by (a control's ProgID, a filter's name) and its class
    // identifier, for a control library or a filter library; throws tuvi::base::Error when it is
    // neither.
    std::vector<std::pair<std::string, com::Guid>> named_classes() const;

    // The export of that name, or null.
    void* entry_point(const char* export_name) const;

private:
    std::filesystem::path m_path;
    void* m_handle { nullptr };
};

// Calls the export of every library named on the command line, printing
// "<done_word> NAME {CLSID} in /abs/path" to `out` for each class of each success (NAME: a
// control's ProgID, a filter's name) and the message to `err` for each failure. Returns the exit
// status: failed when any library failed.
int call_server_exports(std::span<const std::string> libraries, const char* export_name, const char* done_word,
    std::ostream& out, std::ostream& err);

// The register and unregister verbs: LIB... on `command`, and an action that calls the export of
// each (call_server_exports, to standard output and error).
VerbAction setup_server_export_verb(CLI::App& command, const char* export_name, const char* done_word);

}
