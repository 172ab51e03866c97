/*
 * Gives the diary tests a folder that exists as long as its TempDir object, with helpers to read
 * and write whole files, build an entry in one expression and check a database for damage. Tests
 * put their files under Path(), so the TempDir has to outlive whatever still uses them.
 */
#pragma once
// A private folder per test and small file helpers for the diary tests.
#include "diary/diary_store.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdlib.h>
#include <string>

namespace wd::diary::testing {

class TempDir {
public:
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "wd-diary-XXXXXX").string();
        if (!::mkdtemp(t.data()))
            throw std::runtime_error("mkdtemp");
        path_ = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Gives the owner back rights a test may have taken away, since a folder without write
        // permission cannot be emptied.
        for (auto& p : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline DiaryEntry Entry(Date d, DiaryKind k, std::string text = {}, std::optional<Shift> s = {},
                        std::optional<double> h = {})
{
    DiaryEntry e;
    e.date = d;
    e.kind = k;
    e.shift = s;
    e.hours = h;
    e.text = std::move(text);
    return e;
}

// PRAGMA integrity_check through a connection of its own ("ok" when sound).
inline std::string IntegrityCheck(const std::filesystem::path& p)
{
    Database db;
    // Without SQLITE_OPEN_CREATE a missing file is an error here instead of becoming a new, empty
    // database.
    if (db.Open(p.string(), SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return "cannot open";
    Statement st(db, "PRAGMA integrity_check");
    return st.Step() == SQLITE_ROW ? st.Text(0) : db.LastMessage();
}

} // namespace wd::diary::testing
