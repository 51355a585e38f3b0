#include "platform/com/registration.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/registry/registry.h"

namespace tuvi::com {

namespace {

using registry::Hive;

// An empty ProgID would make the ProgID key the root of the hive.
void check_prog_id(const ClassRegistration& entry)
{
    if (entry.prog_id.empty())
        throw base::Error("class " + entry.clsid.to_string() + " has no ProgID to register under");
}

std::string class_key(const ClassRegistration& entry) { return "CLSID\\" + entry.clsid.to_string(); }

std::string type_library_key(const TypeLibrary& library) { return "TypeLib\\" + library.libid.to_string(); }

void set_default(registry::Registry& registry, const std::string& path, const std::string& value)
{
    registry.create_key(Hive::classes_root, path).set_string("", value);
}

void write_class_key(registry::Registry& registry, const ClassRegistration& entry, const std::string& library)
{
    const std::string key = class_key(entry);
    set_default(registry, key, entry.help_string);
    set_default(registry, key + "\\ProgID", entry.prog_id);
    registry::Key server = registry.create_key(Hive::classes_root, key + "\\InprocServer32");
    server.set_string("", library);
    server.set_string("ThreadingModel", entry.threading_model);
    set_default(registry, key + "\\TypeLib", entry.type_library.libid.to_string());
    set_default(registry, key + "\\Version", entry.type_library.version);
    set_default(registry, key + "\\MiscStatus", "0");
    set_default(registry, key + "\\MiscStatus\\1", std::to_string(entry.misc_status));
    set_default(registry, key + "\\ToolboxBitmap32", base::format("%s,%d", library.c_str(), entry.toolbox_bitmap));
    registry.create_key(Hive::classes_root, key + "\\Control");
    registry.create_key(Hive::classes_root, key + "\\Verb");
    for (size_t i = 0; i < entry.verbs.size(); ++i) {
        const ObjectVerb& verb = entry.verbs[i];
        set_default(registry, base::format("%s\\Verb\\%zu", key.c_str(), i),
            base::format("%s,%d,%d", verb.name.c_str(), verb.flags, verb.attributes));
    }
}

}

void register_class(registry::Registry& registry, const ClassRegistration& entry, const std::filesystem::path& library)
{
    check_prog_id(entry);
    write_class_key(registry, entry, library.string());
    set_default(registry, entry.prog_id, entry.help_string);
    set_default(registry, entry.prog_id + "\\CLSID", entry.clsid.to_string());
    const TypeLibrary& type_library = entry.type_library;
    set_default(registry, type_library_key(type_library) + "\\" + type_library.version, type_library.help_string);
}

void unregister_class(registry::Registry& registry, const ClassRegistration& entry)
{
    check_prog_id(entry);
    registry.delete_tree(Hive::classes_root, class_key(entry));
    registry.delete_tree(Hive::classes_root, entry.prog_id);
    const std::string library_key = type_library_key(entry.type_library);
    registry.delete_tree(Hive::classes_root, library_key + "\\" + entry.type_library.version);
    std::optional<registry::Key> library = registry.open_key(Hive::classes_root, library_key);
    if (library && library->subkeys().empty())
        registry.delete_tree(Hive::classes_root, library_key);
}

}
