/*
 * Turns SQL text into result codes and values through one SQLite connection and the statements
 * compiled on it. A caller opens a Database, builds a Statement on it, binds, steps until
 * SQLITE_DONE and reads columns after each SQLITE_ROW. Failure to open or compile leaves a null
 * handle and a code, which later calls hand back instead of throwing.
 */
#include "sqlite_db.h"

namespace wd::diary {

Database::~Database()
{
    Close();
}

Database& Database::operator=(Database&& o) noexcept
{
    // Without this test a self-move would close the very handle it keeps.
    if (this != &o) {
        Close();
        db_ = o.db_;
        o.db_ = nullptr;
    }
    return *this;
}

int Database::Open(const std::string& path, int flags)
{
    Close();
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; the detailed code must be read
        // from it before Close.
        const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
        Close();
        return ext;
    }
    sqlite3_extended_result_codes(db_, 1);
    return SQLITE_OK;
}

void Database::Close()
{
    if (db_) {
        // With statements still alive, the v2 call delays the real close until the last is
        // finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

int Database::Exec(std::string_view sql)
{
    if (!db_)
        return SQLITE_MISUSE;
    // The copy adds the terminating zero that a string_view may lack.
    return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::optional<std::int64_t> Database::QueryInt(std::string_view sql, int* rc)
{
    Statement st(*this, sql);
    const int r = st.Ok() ? st.Step() : st.PrepareCode();
    // SQLITE_DONE here means no row, which tells an empty result from an error.
    if (rc)
        *rc = r;
    if (r != SQLITE_ROW)
        return std::nullopt;
    return st.Int(0);
}

Statement::Statement(Database& db, std::string_view sql)
{
    if (!db.Handle()) {
        prepareCode_ = SQLITE_MISUSE;
        return;
    }
    prepareCode_ = sqlite3_prepare_v2(db.Handle(), sql.data(), int(sql.size()), &stmt_, nullptr);
    if (prepareCode_ != SQLITE_OK) {
        prepareCode_ = sqlite3_extended_errcode(db.Handle());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int i, std::int64_t v)
{
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
}

Statement& Statement::Bind(int i, double v)
{
    sqlite3_bind_double(stmt_, i, v);
    return *this;
}

Statement& Statement::Bind(int i, std::string_view text)
{
    sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::BindNull(int i)
{
    sqlite3_bind_null(stmt_, i);
    return *this;
}

int Statement::Step()
{
    // Empty SQL compiles to no statement with SQLITE_OK, hence SQLITE_MISUSE.
    if (!stmt_)
        return prepareCode_ == SQLITE_OK ? SQLITE_MISUSE : prepareCode_;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    return sqlite3_extended_errcode(sqlite3_db_handle(stmt_));
}

void Statement::Reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        // Resetting alone keeps old values; after this, unbound parameters are NULL.
        sqlite3_clear_bindings(stmt_);
    }
}

std::string Statement::Text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // Asked after the text, so the length is that of the UTF-8 form.
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(p, std::size_t(n)) : std::string();
}

std::string_view Statement::TextView(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string_view(p, std::size_t(n)) : std::string_view();
}

} // namespace wd::diary
