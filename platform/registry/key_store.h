#pragma once

// The registry's tables and every query on them. A key is a row (id, parent, name); each hive's
// root is a fixed row whose parent is 0. A value is a row (key, name, kind, text, number). Names
// use SQLite's NOCASE collation, which folds ASCII letters only, as registry names compare.
//
// Called by the Registry inside the transaction of one public call; it starts none of its own.

#include "platform/registry/database.h"
#include "platform/registry/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tuvi::registry {

using KeyId = int64_t;
using Value = std::variant<std::string, uint32_t>;

class KeyStore {
public:
    explicit KeyStore(Database& database)
        : m_database(database)
    {
    }

    // Creates the tables and the hive roots when they are missing; needs a write transaction.
    // A file that holds other tables, or tables of these names with other columns, is another
    // program's: that throws a DatabaseFailure for an unusable file.
    void create_schema();

    static KeyId root(Hive hive);

    // The key at `names` below `from`, when every level exists.
    std::optional<KeyId> find(KeyId from, const std::vector<std::string>& names);
    // The same key, creating the missing levels.
    KeyId create(KeyId from, const std::vector<std::string>& names);
    // Direct subkey names, in case-insensitive order.
    std::vector<std::string> subkeys(KeyId key);
    // Removes the key's values and every key below it, then the key itself unless it is a root.
    void remove_tree(KeyId key);

    void set_value(KeyId key, std::string_view name, const Value& value);
    std::optional<Value> value(KeyId key, std::string_view name);
    bool remove_value(KeyId key, std::string_view name);

private:
    void check_tables();

    Database& m_database;
};

}
