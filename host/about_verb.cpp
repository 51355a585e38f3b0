#include "host/verbs.h"
#include "host/version_resource_reader.h"

#include "platform/base/error.h"

#include <iostream>

namespace tuvi::host {

int about_verb(Arguments libraries)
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
            if (entries.empty()) {
                std::cerr << "tuvi: " << library.string() << " carries no version information\n";
                status = k_exit_failed;
                continue;
            }
            std::cout << library.string() << "\n";
            for (const auto& [key, value] : entries)
                std::cout << "  " << key << ": " << value << "\n";
        } catch (const base::Error& error) {
            std::cerr << "tuvi: " << error.message() << "\n";
            status = k_exit_failed;
        }
    }
    return status;
}

}
