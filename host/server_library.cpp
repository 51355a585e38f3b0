/*
 * Loads control or filter libraries with dlopen and drives the register and unregister verbs
 * through their exports. A ServerLibrary keeps its handle open; call runs an HRESULT export and
 * turns a failure into a user message, then named_classes lists what the library serves.
 * call_server_exports runs that sequence per library, and setup_server_export_verb binds it to a
 * CLI11 command whose parsed list the returned action reads later.
 */
#include "host/server_library.h"

#include "host/verbs.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/server.h"
#include "platform/media/filter_server.h"

#include <CLI/CLI.hpp>

#include <dlfcn.h>
#include <iostream>
#include <memory>

namespace tuvi::host {

using com::HRESULT;

// m_path is declared before m_handle, so it is already absolute and normalised when dlopen reads
// it; RTLD_NOW makes an unresolved symbol fail the load here rather than at a later call.
ServerLibrary::ServerLibrary(const std::filesystem::path& path)
    : m_path(std::filesystem::absolute(path).lexically_normal())
    , m_handle(dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throw base::Error("cannot load " + m_path.string() + ": " + dlerror());
}

void* ServerLibrary::entry_point(const char* export_name) const { return dlsym(m_handle, export_name); }

std::optional<std::string> ServerLibrary::call(const char* export_name) const
{
    auto entry = reinterpret_cast<HRESULT (*)()>(entry_point(export_name));
    if (!entry)
        return m_path.string() + " is not a control library: it has no " + export_name + " entry point";
    // Cleared first so that any error info read below was set by this call, not left from an
    // earlier one.
    com::clear_error_info();
    HRESULT result = entry();
    if (com::SUCCEEDED(result))
        return std::nullopt;
    std::string message = std::string(export_name) + " of " + m_path.string() + " failed";
    // The library's own error description is preferred; without one, the HRESULT is rendered as
    // text.
    if (std::optional<com::ErrorInfo> reason = com::get_error_info())
        message += ": " + base::utf16_to_utf8(reason->description);
    else
        message += " with " + com::hresult_text(result);
    return message;
}

const std::vector<com::ClassRegistration>& ServerLibrary::classes() const
{
    auto list = reinterpret_cast<com::GetServerClassesFunction>(entry_point(com::k_server_classes_export));
    if (!list)
        throw base::Error(m_path.string() + " is not a control library: it has no " + com::k_server_classes_export
            + " entry point");
    const std::vector<com::ClassRegistration>* classes = nullptr;
    list(&classes);
    return *classes;
}

std::vector<std::pair<std::string, com::Guid>> ServerLibrary::named_classes() const
{
    std::vector<std::pair<std::string, com::Guid>> named;
    // A filter library is recognised by its template export and named by its filters; only without
    // it is the library read as a control library, and classes() throws if that export is missing
    // too.
    if (auto filters = reinterpret_cast<media::GetFilterTemplatesFunction>(entry_point(media::k_filter_templates_export))) {
        const std::vector<media::FactoryTemplate>* templates = nullptr;
        filters(&templates);
        for (const media::FactoryTemplate& entry : *templates)
            named.emplace_back(base::utf16_to_utf8(entry.m_Name), entry.m_ClsID);
        return named;
    }
    for (const com::ClassRegistration& entry : classes())
        named.emplace_back(entry.prog_id, entry.clsid);
    return named;
}

int call_server_exports(std::span<const std::string> libraries, const char* export_name, const char* done_word,
    std::ostream& out, std::ostream& err)
{
    int status = k_exit_ok;
    // Each library has its own try, so a failure is reported and the rest still run: of three
    // where the second fails, the first and third print and the status is k_exit_failed.
    for (const std::string& name : libraries) {
        try {
            ServerLibrary library(name);
            if (std::optional<std::string> failure = library.call(export_name))
                throw base::Error(*failure);
            for (const auto& [class_name, clsid] : library.named_classes())
                out << done_word << " " << class_name << " " << clsid.to_string() << " in " << library.path().string()
                    << "\n";
        } catch (const base::Error& error) {
            err << "tuvi: " << error.what() << "\n";
            status = k_exit_failed;
        }
    }
    return status;
}

VerbAction setup_server_export_verb(CLI::App& command, const char* export_name, const char* done_word)
{
    // Shared, because CLI11 fills the vector while parsing, after this function returns, and the
    // action reads it only then.
    auto libraries = std::make_shared<std::vector<std::string>>();
    command.add_option("LIB", *libraries, "a control or filter library, e.g. build/lib/TuviBookmark.so or build/lib/Velotune.ax")->required();
    command.footer(std::string("Prints \"") + done_word
        + " PROGID {CLSID} in LIB\" for each class of each library.\nExit status 1 when a library fails.");
    return [libraries, export_name, done_word] {
        return call_server_exports(*libraries, export_name, done_word, std::cout, std::cerr);
    };
}

}
