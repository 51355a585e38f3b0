#pragma once

// One SQLite connection with the few things the registry store asks of it: statements with bound
// parameters, and transactions that roll back unless committed. Owned by a Registry and used on the
// thread that uses that Registry. Failures throw DatabaseFailure with SQLite's own words; the
// Registry adds the file and the key before a user sees them.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tuvi::registry {

class DatabaseFailure : public std::runtime_error {
public:
    // `unusable_file`: the file is damaged or is no registry at all, so no retry will help.
    explicit DatabaseFailure(const std::string& reason, bool unusable_file = false)
        : std::runtime_error(reason)
        , m_unusable_file(unusable_file)
    {
    }

    bool unusable_file() const { return m_unusable_file; }

private:
    bool m_unusable_file { false };
};

class Database {
public:
    // Opens or creates the file. Other processes may hold it too: a writer that finds it locked
    // waits up to busy_timeout_ms before giving up.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Switches the file to write-ahead logging, where readers and one writer do not block each
    // other. The switch takes a lock that SQLite does not wait for, so it is retried here for as
    // long as a writer would wait: two processes may open a new file at the same moment.
    void use_write_ahead_log();

    // Runs statements that return no rows (several may be separated by ';').
    void execute(const char* sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t changes() const;

    sqlite3* handle() { return m_handle; }
    [[noreturn]] void fail() const;

    static constexpr int busy_timeout_ms = 5000;

private:
    sqlite3* m_handle { nullptr };
};

// A prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(Database& database, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind_null(int index);

    // Moves to the next row: true when there is one, false when the statement is done.
    bool step();

    bool is_null(int column) const;
    int64_t integer(int column) const;
    std::string text(int column) const;

private:
    void check(int result) const;
    Database& m_database;
    sqlite3_stmt* m_statement { nullptr };
};

// A transaction around one public registry call. A write transaction takes the write lock at once
// (BEGIN IMMEDIATE), so two processes never both read a key and then race to change it.
class Transaction {
public:
    enum class Kind { read, write };
    Transaction(Database& database, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_open { true };
};

}
