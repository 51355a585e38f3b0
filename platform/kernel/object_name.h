#pragma once

// Where a named kernel object of this user lives. Other programs (the page's streaming player,
// the writer of the speed filter's rate block) find the same objects by the same rule, so the
// rule is a contract: for the user with uid U, the file mapping NAME is the POSIX shared-memory
// object "/tuvi-U-map-NAME" and the mutex NAME is "/tuvi-U-mtx-NAME", both under /dev/shm.

#include <string>
#include <string_view>

namespace tuvi::kernel {

enum class ObjectKind { FileMapping, Mutex };

// The longest name accepted, in bytes; with the prefix it stays well inside a file name's limit.
constexpr size_t max_object_name_bytes = 200;

// The shared-memory name ("/tuvi-U-map-NAME") of the object. Throws tuvi::base::Error for a name
// that is empty, longer than max_object_name_bytes, or holds '/' or NUL: such a name could leave
// the folder of shared-memory objects or name nothing.
std::string shared_memory_name(ObjectKind kind, std::string_view name);

}
