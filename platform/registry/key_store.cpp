#include "platform/registry/key_store.h"

#include "platform/base/format.h"

namespace tuvi::registry {

namespace {

// The kinds keep the numbers of the original platform's value types, so a dump reads familiarly.
constexpr int64_t k_kind_string = 1;
constexpr int64_t k_kind_dword = 4;

constexpr int k_schema_version = 1;

constexpr const char* k_schema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE (parent, name)
);
CREATE TABLE IF NOT EXISTS key_values (
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    kind INTEGER NOT NULL,
    text TEXT,
    number INTEGER,
    PRIMARY KEY (key, name)
) WITHOUT ROWID;
INSERT OR IGNORE INTO keys (id, parent, name) VALUES (1, 0, 'HKEY_CLASSES_ROOT'), (2, 0, 'HKEY_CURRENT_USER');
)sql";

}

void KeyStore::create_schema()
{
    Statement version(m_database, "PRAGMA user_version");
    version.step();
    if (version.integer(0) > k_schema_version)
        throw DatabaseFailure("the file was written by a newer version of this program");
    check_tables();
    m_database.execute(k_schema);
    m_database.execute(base::format("PRAGMA user_version = %d", k_schema_version).c_str());
}

void KeyStore::check_tables()
{
    Statement tables(m_database, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                 "ESCAPE '\\'");
    while (tables.step()) {
        std::string name = tables.text(0);
        const char* columns = name == "keys" ? "SELECT id, parent, name FROM keys"
            : name == "key_values"           ? "SELECT key, name, kind, text, number FROM key_values"
                                             : nullptr;
        try {
            if (columns)
                Statement probe(m_database, columns);
        } catch (const DatabaseFailure&) {
            columns = nullptr;
        }
        if (!columns)
            throw DatabaseFailure("the file is another program's database, not a registry", true);
    }
}

KeyId KeyStore::root(Hive hive)
{
    return hive == Hive::classes_root ? 1 : 2;
}

std::optional<KeyId> KeyStore::find(KeyId from, const std::vector<std::string>& names)
{
    KeyId key = from;
    for (const auto& name : names) {
        Statement child(m_database, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        child.bind(1, key).bind(2, name);
        if (!child.step())
            return std::nullopt;
        key = child.integer(0);
    }
    return key;
}

KeyId KeyStore::create(KeyId from, const std::vector<std::string>& names)
{
    KeyId key = from;
    for (const auto& name : names) {
        Statement insert(m_database, "INSERT OR IGNORE INTO keys (parent, name) VALUES (?1, ?2)");
        insert.bind(1, key).bind(2, name).step();
        key = *find(key, { name });
    }
    return key;
}

std::vector<std::string> KeyStore::subkeys(KeyId key)
{
    Statement children(m_database, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name");
    children.bind(1, key);
    std::vector<std::string> names;
    while (children.step())
        names.push_back(children.text(0));
    return names;
}

void KeyStore::remove_tree(KeyId key)
{
    constexpr const char* tree = "WITH RECURSIVE tree (id) AS "
                                 "(SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    Statement values(m_database, (std::string(tree) + "DELETE FROM key_values WHERE key IN tree").c_str());
    values.bind(1, key).step();
    Statement keys(m_database, (std::string(tree) + "DELETE FROM keys WHERE id IN tree AND parent <> 0").c_str());
    keys.bind(1, key).step();
}

void KeyStore::set_value(KeyId key, std::string_view name, const Value& value)
{
    Statement upsert(m_database,
                     "INSERT INTO key_values (key, name, kind, text, number) VALUES (?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT (key, name) DO UPDATE "
                     "SET kind = excluded.kind, text = excluded.text, number = excluded.number");
    upsert.bind(1, key).bind(2, name);
    if (const auto* text = std::get_if<std::string>(&value))
        upsert.bind(3, k_kind_string).bind(4, *text).bind_null(5);
    else
        upsert.bind(3, k_kind_dword).bind_null(4).bind(5, static_cast<int64_t>(std::get<uint32_t>(value)));
    upsert.step();
}

std::optional<Value> KeyStore::value(KeyId key, std::string_view name)
{
    Statement select(m_database, "SELECT kind, text, number FROM key_values WHERE key = ?1 AND name = ?2");
    select.bind(1, key).bind(2, name);
    if (!select.step())
        return std::nullopt;
    switch (select.integer(0)) {
    case k_kind_string:
        return std::optional<Value>(std::in_place, std::in_place_type<std::string>, select.text(1));
    case k_kind_dword:
        return std::optional<Value>(std::in_place, std::in_place_type<uint32_t>,
                                    static_cast<uint32_t>(select.integer(2)));
    default:
        return std::nullopt;
    }
}

bool KeyStore::remove_value(KeyId key, std::string_view name)
{
    Statement remove(m_database, "DELETE FROM key_values WHERE key = ?1 AND name = ?2");
    remove.bind(1, key).bind(2, name).step();
    return m_database.changes() > 0;
}

}
