#pragma once
// A small owning wrapper round SQLite's C API: a connection, prepared statements with bound
// parameters only, and the result codes kept so callers can tell a full disk from a busy file.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wd::diary {

class Statement;

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
    Database& operator=(Database&& o) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // sqlite3_open_v2 with the given flags; returns the (extended) result code.
    int Open(const std::string& path, int flags);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }

    // Runs statements without parameters (schema, pragmas); returns the result code.
    int Exec(std::string_view sql);
    // The first column of the first row of a statement without parameters.
    std::optional<std::int64_t> QueryInt(std::string_view sql, int* rc = nullptr);

    std::string LastMessage() const { return db_ ? sqlite3_errmsg(db_) : "geen verbinding"; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    int PrepareCode() const { return prepareCode_; }

    // Parameters are numbered from 1.
    Statement& Bind(int i, std::int64_t v);
    Statement& Bind(int i, double v);
    Statement& Bind(int i, std::string_view text);
    Statement& BindNull(int i);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string Text(int col) const;
    // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB.
    int Type(int col) const { return sqlite3_column_type(stmt_, col); }
    // The text without a copy; valid until the next Step, Reset or column call on this column.
    std::string_view TextView(int col) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareCode_ = SQLITE_OK;
};

} // namespace wd::diary
