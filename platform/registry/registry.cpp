#include "platform/registry/registry.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/registry/database.h"
#include "platform/registry/key_path.h"
#include "platform/registry/key_store.h"

#include <system_error>

namespace tuvi::registry {

namespace {

base::Error failure(const std::filesystem::path& file, std::string_view action, std::string_view reason)
{
    return base::Error(base::utf8_to_ansi("registry " + file.string() + ": " + std::string(action) + ": "
                                          + std::string(reason)));
}

base::Error failure(const std::filesystem::path& file, std::string_view action, const DatabaseFailure& reason)
{
    if (!reason.unusable_file())
        return failure(file, action, reason.what());
    return failure(file, action,
        std::string(reason.what()) + ". The file is damaged or is not a registry: move it away (mv " + file.string()
            + " " + file.string() + ".broken) and register the controls again (tuvi register LIB...)");
}

std::string value_action(const char* verb, const Key& key, std::string_view name)
{
    return std::string(verb) + " value \"" + std::string(name) + "\" of " + full_key_name(key.hive(), key.path());
}

void create_folders(const std::filesystem::path& file)
{
    std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        throw failure(file, "cannot create the folder " + folder.string(), error.message());
}

}

// The connection and the store of one Registry. WAL lets readers go on while another process
// writes, and synchronous=NORMAL is still crash-safe in WAL: a crash may lose the last commits but
// never leaves one half-written.
struct Registry::Impl {
    explicit Impl(const std::filesystem::path& file_path)
        : m_file(file_path)
        , m_database(file_path)
    {
        m_database.use_write_ahead_log();
        m_database.execute("PRAGMA synchronous = NORMAL");
        Transaction transaction(m_database, Transaction::Kind::write);
        m_store.create_schema();
        transaction.commit();
    }

    // Runs `work(store)` as one transaction; a database failure becomes a tuvi::base::Error naming
    // the file and `action`.
    template <typename Work>
    auto run(Transaction::Kind kind, std::string_view action, Work&& work)
    {
        try {
            Transaction transaction(m_database, kind);
            auto result = work(m_store);
            transaction.commit();
            return result;
        } catch (const DatabaseFailure& reason) {
            throw failure(m_file, action, reason);
        }
    }

    static std::optional<KeyId> find(KeyStore& keys, const Key& key)
    {
        return keys.find(KeyStore::root(key.hive()), split_key_path(key.path()));
    }

    // The id of the key that a change is about to be made to; it may have been deleted meanwhile.
    KeyId existing(KeyStore& keys, const Key& key, std::string_view action)
    {
        auto id = find(keys, key);
        if (!id)
            throw failure(m_file, action, "the key no longer exists");
        return *id;
    }

    void write_value(const Key& key, std::string_view name, const Value& value)
    {
        std::string action = value_action("cannot write", key, name);
        run(Transaction::Kind::write, action, [&](KeyStore& keys) {
            keys.set_value(existing(keys, key, action), name, value);
            return true;
        });
    }

    std::optional<Value> read_value(const Key& key, std::string_view name)
    {
        return run(Transaction::Kind::read, value_action("cannot read", key, name), [&](KeyStore& keys) {
            auto id = find(keys, key);
            return id ? keys.value(*id, name) : std::nullopt;
        });
    }

    std::filesystem::path m_file;
    Database m_database;
    KeyStore m_store { m_database };
};

Registry::Registry(const std::filesystem::path& file)
{
    create_folders(file);
    try {
        m_impl = std::make_unique<Impl>(file);
    } catch (const DatabaseFailure& reason) {
        throw failure(file, "cannot open", reason);
    }
}

Registry::~Registry() = default;

Key Registry::create_key(Hive hive, std::string_view path)
{
    auto names = split_key_path(path);
    std::string canonical = join_key_path(names);
    m_impl->run(Transaction::Kind::write, "cannot create " + full_key_name(hive, canonical), [&](KeyStore& keys) {
        return keys.create(KeyStore::root(hive), names);
    });
    return Key(*this, hive, canonical);
}

std::optional<Key> Registry::open_key(Hive hive, std::string_view path)
{
    auto names = split_key_path(path);
    std::string canonical = join_key_path(names);
    auto id = m_impl->run(Transaction::Kind::read, "cannot open " + full_key_name(hive, canonical),
                          [&](KeyStore& keys) { return keys.find(KeyStore::root(hive), names); });
    if (!id)
        return std::nullopt;
    return Key(*this, hive, canonical);
}

bool Registry::delete_tree(Hive hive, std::string_view path)
{
    auto names = split_key_path(path);
    return m_impl->run(Transaction::Kind::write, "cannot delete " + full_key_name(hive, join_key_path(names)),
                       [&](KeyStore& keys) {
                           auto id = keys.find(KeyStore::root(hive), names);
                           if (id)
                               keys.remove_tree(*id);
                           return id.has_value();
                       });
}

Key::Key(Registry& registry, Hive hive, std::string path)
    : m_registry(&registry)
    , m_hive(hive)
    , m_path(std::move(path))
{
}

void Key::set_string(std::string_view name, std::string_view value)
{
    m_registry->m_impl->write_value(*this, name, Value(std::string(value)));
}

void Key::set_dword(std::string_view name, uint32_t value)
{
    m_registry->m_impl->write_value(*this, name, Value(value));
}

std::optional<std::string> Key::get_string(std::string_view name) const
{
    auto value = m_registry->m_impl->read_value(*this, name);
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

std::optional<uint32_t> Key::get_dword(std::string_view name) const
{
    auto value = m_registry->m_impl->read_value(*this, name);
    if (!value || !std::holds_alternative<uint32_t>(*value))
        return std::nullopt;
    return std::get<uint32_t>(*value);
}

bool Key::delete_value(std::string_view name)
{
    auto& impl = *m_registry->m_impl;
    return impl.run(Transaction::Kind::write, value_action("cannot delete", *this, name), [&](KeyStore& keys) {
        auto id = Registry::Impl::find(keys, *this);
        return id && keys.remove_value(*id, name);
    });
}

std::vector<std::string> Key::subkeys() const
{
    auto& impl = *m_registry->m_impl;
    return impl.run(Transaction::Kind::read, "cannot list the subkeys of " + full_key_name(m_hive, m_path),
                    [&](KeyStore& keys) {
                        auto id = Registry::Impl::find(keys, *this);
                        return id ? keys.subkeys(*id) : std::vector<std::string>();
                    });
}

Key Key::create_subkey(std::string_view path)
{
    auto& impl = *m_registry->m_impl;
    auto names = split_key_path(path);
    std::string child = child_key_path(m_path, path);
    std::string action = "cannot create " + full_key_name(m_hive, child);
    impl.run(Transaction::Kind::write, action, [&](KeyStore& keys) {
        return keys.create(impl.existing(keys, *this, action), names);
    });
    return Key(*m_registry, m_hive, child);
}

std::optional<Key> Key::open_subkey(std::string_view path) const
{
    auto& impl = *m_registry->m_impl;
    std::string child = child_key_path(m_path, path);
    auto id = impl.run(Transaction::Kind::read, "cannot open " + full_key_name(m_hive, child), [&](KeyStore& keys) {
        return keys.find(KeyStore::root(m_hive), split_key_path(child));
    });
    if (!id)
        return std::nullopt;
    return Key(*m_registry, m_hive, child);
}

}
