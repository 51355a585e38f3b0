#pragma once

// Kernel-object names that no other test, run or process of the same user takes.

#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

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

// Names the contract refuses for any kernel object: empty, longer than 200 bytes, or holding '/'
// or NUL.
inline std::vector<std::string> refused_kernel_names()
{
    return { std::string(), std::string(201, 'a'), std::string("a/b"), std::string("a\0b", 3) };
}

// The longest name the contract allows.
inline std::string longest_kernel_name(char letter) { return std::string(200, letter); }

}
