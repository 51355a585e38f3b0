#pragma once

// Kernel-object names that no other test, run or process of the same user takes.

#include <atomic>
#include <string>
#include <unistd.h>

namespace tuvi::test {

inline std::string unique_kernel_name(const std::string& stem)
{
    static std::atomic<int> counter { 0 };
    return "test-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

inline std::string shm_file(const char* kind, const std::string& name)
{
    return "/dev/shm/tuvi-" + std::to_string(::getuid()) + "-" + kind + "-" + name;
}

}
