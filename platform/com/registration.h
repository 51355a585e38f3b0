#pragma once

// What a control library says about each class it serves, and the registry keys that come of it.
// register_class() writes, in HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                     = help string
//     ProgID                          = ProgID
//     InprocServer32                  = library path; ThreadingModel = threading model
//     TypeLib                         = {libid}
//     Version                         = type library version
//     MiscStatus                      = "0"
//     MiscStatus\1                    = MiscStatus bits, in decimal
//     ToolboxBitmap32                 = "library path,index"
//     Control                         (empty)
//     Verb                            (empty)
//     Verb\0, Verb\1...               = "name,flags,attributes"
//   {ProgID}                          = help string
//     CLSID                           = {clsid}
//   TypeLib\{libid}\{version}         = type library help string
// unregister_class() removes exactly those keys (and TypeLib\{libid} once no version is left);
// a key that is already gone is no error. Registry failures throw tuvi::base::Error.

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tuvi::registry {
class Registry;
}

namespace tuvi::com {

struct TypeLibrary {
    Guid libid;
    std::string version { "1.0" };
    std::string help_string;
};

struct ObjectVerb {
    std::string name;
    int32_t flags { 0 };
    int32_t attributes { 0 };
};

// Texts are UTF-8, as the registry keeps them.
struct ClassRegistration {
    Guid clsid;
    std::string prog_id;
    std::string help_string;
    std::string threading_model { "Apartment" };
    TypeLibrary type_library;
    uint32_t misc_status { 0 }; // for the content aspect (MiscStatus\1)
    int32_t toolbox_bitmap { 1 };
    std::vector<ObjectVerb> verbs;
    CreateFunction create;
};

void register_class(registry::Registry& registry, const ClassRegistration& entry, const std::filesystem::path& library);
void unregister_class(registry::Registry& registry, const ClassRegistration& entry);

}
