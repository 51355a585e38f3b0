#include "host/verbs.h"
#include "host/version_resource_reader.h"

#include "platform/base/error.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace tuvi::host {

namespace {

int show_about(const std::vector<std::string>& libraries)
{
    if (libraries.empty()) {
        std::cerr << "tuvi: name at least one library, e.g. tuvi about build/lib/Velotune.ax\n";
        return k_exit_usage;
    }
    int status = k_exit_ok;
    for (const std::string& name : libraries) {
        const std::filesystem::path library = std::filesystem::absolute(name).lexically_normal();
        try {
            const VersionEntries entries = read_version_resource(library);
            if (entries.empty())
                throw base::Error(library.string() + " carries no version information");
            std::cout << library.string() << "\n";
            for (const auto& [key, value] : entries)
                std::cout << "  " << key << ": " << value << "\n";
        } catch (const base::Error& error) {
            std::cerr << "tuvi: " << error.utf8() << "\n";
            status = k_exit_failed;
        }
    }
    return status;
}

}

VerbAction setup_about_verb(CLI::App& command)
{
    auto libraries = std::make_shared<std::vector<std::string>>();
    command.add_option("LIB", *libraries, "a library, e.g. build/lib/Velotune.ax");
    command.footer("Prints the path of each library and its version information, one \"KEY: VALUE\" line each,\n"
                   "read from the file without loading it. Exit status 1 when a library carries none.");
    return [libraries] { return show_about(*libraries); };
}

}
