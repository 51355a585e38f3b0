#pragma once

// The per-user registry: a tree of keys under two hives, each key holding named string and 32-bit
// integer values (the name "" is the key's default value). Key paths use backslashes
// ("CLSID\\{...}\\InprocServer32") and, like value names, are matched without regard to ASCII case.
// One leading and one trailing backslash are ignored ("\\Software\\X\\" is "Software\\X"); an empty
// name inside a path ("a\\\\b") is refused with tuvi::base::Error. Texts are UTF-8.
//
// It lives in one SQLite database file: $TUVI_REGISTRY when set, else
// $XDG_CONFIG_HOME/tuvi/registry.db (default ~/.config/tuvi/registry.db). Every change is one
// transaction, so several processes may use it at once and a crash never leaves it half-written.
// Failures (the file cannot be opened or written) throw tuvi::base::Error with the reason.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::registry {

enum class Hive { classes_root, current_user };

class Registry;

// An open key. Closing is destroying the handle; the key stays in the registry. A handle names its
// key by path: once the key is deleted (by anyone), reads find nothing and writes throw. It must
// not outlive its Registry.
class Key {
public:
    Hive hive() const { return m_hive; }
    const std::string& path() const { return m_path; }

    void set_string(std::string_view name, std::string_view value);
    void set_dword(std::string_view name, uint32_t value);
    std::optional<std::string> get_string(std::string_view name) const;
    std::optional<uint32_t> get_dword(std::string_view name) const;
    // Returns false when the value was not there.
    bool delete_value(std::string_view name);

    // Direct subkey names, in ASCII case-insensitive order.
    std::vector<std::string> subkeys() const;

    // Keys below this one; path may have several levels.
    Key create_subkey(std::string_view path);
    std::optional<Key> open_subkey(std::string_view path) const;

private:
    friend class Registry;
    Key(Registry& registry, Hive hive, std::string path);
    Registry* m_registry { nullptr };
    Hive m_hive { Hive::current_user };
    std::string m_path;
};

// One open database file. Callers (registration, creation by CLSID or ProgID, the player control's
// video setting) use a Registry, and its keys, on one thread at a time; other processes may have
// the same file open meanwhile.
class Registry {
public:
    // Opens (creating when missing, with its folders) the database at `file`.
    explicit Registry(const std::filesystem::path& file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The database named by the environment, opened on first use and kept for the process.
    static Registry& user();
    static std::filesystem::path default_path();

    // Creates the key and every missing level above it. The empty path is the hive's root.
    Key create_key(Hive hive, std::string_view path);
    // The key when it exists.
    std::optional<Key> open_key(Hive hive, std::string_view path);
    // Deletes the key, its values and every key below it. Returns false when it was not there.
    bool delete_tree(Hive hive, std::string_view path);

private:
    friend class Key;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
