#include "platform/registry/database.h"

#include <sqlite3.h>

namespace tuvi::registry {

Database::Database(const std::filesystem::path& file)
{
    int result = sqlite3_open_v2(file.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        std::string reason = m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(result);
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw DatabaseFailure(reason);
    }
    sqlite3_busy_timeout(m_handle, busy_timeout_ms);
    sqlite3_extended_result_codes(m_handle, 1);
}

Database::~Database()
{
    sqlite3_close(m_handle);
}

void Database::use_write_ahead_log()
{
    constexpr int retry_ms = 10;
    for (int waited_ms = 0;; waited_ms += retry_ms) {
        int result = sqlite3_exec(m_handle, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            return;
        if ((result & 0xFF) != SQLITE_BUSY || waited_ms >= busy_timeout_ms)
            fail();
        sqlite3_sleep(retry_ms);
    }
}

void Database::execute(const char* sql)
{
    if (sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

int64_t Database::changes() const
{
    return sqlite3_changes64(m_handle);
}

void Database::fail() const
{
    int code = sqlite3_extended_errcode(m_handle) & 0xFF;
    throw DatabaseFailure(sqlite3_errmsg(m_handle), code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
}

Statement::Statement(Database& database, const char* sql)
    : m_database(database)
{
    check(sqlite3_prepare_v2(database.handle(), sql, -1, &m_statement, nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_null(int index)
{
    check(sqlite3_bind_null(m_statement, index));
    return *this;
}

bool Statement::step()
{
    int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_database.fail();
}

bool Statement::is_null(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::text(int column) const
{
    auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))) : std::string();
}

void Statement::check(int result) const
{
    if (result != SQLITE_OK)
        m_database.fail();
}

Transaction::Transaction(Database& database, Kind kind)
    : m_database(database)
{
    database.execute(kind == Kind::write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_database.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_database.execute("COMMIT");
    m_open = false;
}

}
