// Arbitrary bytes as a library file through the version resource reader of tuvi about. It must
// read only inside the file, whatever its headers claim, and either find entries, find none, or
// refuse the file with an error.

#include "host/version_resource_reader.h"
#include "platform/base/error.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as a file without touching the disk.
    static const int file = memfd_create("library", 0);
    ftruncate(file, 0);
    pwrite(file, data, size, 0);
    try {
        for (const auto& [key, value] : tuvi::host::read_version_resource("/proc/self/fd/" + std::to_string(file)))
            if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos)
                __builtin_trap();
    } catch (const tuvi::base::Error&) {
    }
    return 0;
}
