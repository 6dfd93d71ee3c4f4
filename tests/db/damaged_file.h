// A closed database file edited byte by byte, as a failing disk or a faulty program would leave it,
// and a small database made to be damaged, for the tests of the database checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"

namespace tdm::testing {

inline std::unique_ptr<db::Db> open_db(const std::filesystem::path& path) {
    auto db = db::Db::open(path);
    EXPECT_TRUE(db) << db.error().display();
    return std::move(*db);
}

// A closed database file edited byte by byte, as a failing disk or a faulty program would leave it.
// Pages are numbered from 1; numbers in the file are 4-byte big-endian.
class DamagedFile {
public:
    static constexpr int kPageSize = 4096;
    explicit DamagedFile(std::filesystem::path path) : path_(std::move(path)) {}

    std::string page(std::uint32_t number) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(std::streamoff(number - 1) * kPageSize);
        std::string bytes(kPageSize, '\0');
        in.read(bytes.data(), kPageSize);
        return bytes;
    }
    void put_page(std::uint32_t number, const std::string& bytes) const {
        std::fstream out(path_, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(number - 1) * kPageSize);
        out.write(bytes.data(), kPageSize);
    }
    static std::uint32_t get(const std::string& page, std::size_t at) {
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(page[at + i]);
        return n;
    }
    static void set(std::string& page, std::size_t at, std::uint32_t n) {
        for (std::size_t i = 0; i < 4; ++i) page[at + i] = static_cast<char>(n >> (24 - 8 * i));
    }
    // The pages of a table or index in tree order, its root first.
    std::vector<std::uint32_t> pages_of(const std::string& name) const {
        auto db = open_db(path_);
        auto stmt = db->prepare("SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY path").value();
        stmt.bind(1, name);
        std::vector<std::uint32_t> pages;
        while (stmt.step().value()) pages.push_back(static_cast<std::uint32_t>(stmt.get_int(0)));
        return pages;
    }
    void run(const std::string& sql) const { ASSERT_TRUE(open_db(path_)->exec(sql)); }
    // Changes the index's definition without rebuilding it, so its entries no longer follow the rows.
    void redefine_index(const std::string& sql) const {
        run("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '" + sql + "' WHERE name = 't_b'");
    }
    // Edits the first freelist trunk page and the header's count of free pages.
    template <typename Edit>
    void edit_freelist(Edit edit) const {
        std::string header = page(1);
        const std::uint32_t trunk_page = get(header, 32);
        std::string trunk = page(trunk_page);
        std::uint32_t free_count = get(header, 36);
        edit(trunk, free_count);
        set(header, 36, free_count);
        put_page(1, header);
        put_page(trunk_page, trunk);
    }
    // Puts one more page on the freelist, leaving it where it is used.
    void free_again(std::uint32_t number) const {
        edit_freelist([&](std::string& trunk, std::uint32_t& free_count) {
            const std::uint32_t leaves = get(trunk, 4);
            set(trunk, 8 + 4 * leaves, number);
            set(trunk, 4, leaves + 1);
            ++free_count;
        });
    }

private:
    std::filesystem::path path_;
};

// A database with a table, its index and CHECK constraints, two tables of identical rows (so a
// page of one can stand in for a page of the other) and a hundred free pages.
inline void make_damageable(const std::filesystem::path& path, const char* auto_vacuum) {
    auto db = open_db(path);
    ASSERT_TRUE(
        db->exec(std::string("PRAGMA page_size = 4096; PRAGMA auto_vacuum = ") + auto_vacuum +
                 "; PRAGMA journal_mode = DELETE;"
                 "CREATE TABLE t(n INTEGER PRIMARY KEY, b TEXT NOT NULL, pad BLOB,"
                 " kind TEXT NOT NULL DEFAULT 'sale' CHECK (kind IN ('sale', 'return', 'other')),"
                 " CHECK (n > 0)); CREATE INDEX t_b ON t(b);"
                 "CREATE TABLE a(n INTEGER PRIMARY KEY, pad BLOB); CREATE TABLE b(n INTEGER PRIMARY KEY, pad BLOB);"
                 "CREATE TABLE junk(pad BLOB);"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                 "INSERT INTO t(n, b, pad) SELECT i, printf('b%05d', i), zeroblob(300) FROM c;"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 400) "
                 "INSERT INTO a SELECT i, zeroblob(200) FROM c;"
                 "INSERT INTO b SELECT * FROM a;"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100) "
                 "INSERT INTO junk SELECT zeroblob(3000) FROM c;"
                 "DROP TABLE junk;"));
}

// Row 7 changes while the index leaves it out, so the index keeps its old entry.
inline void break_index_entry(const DamagedFile& f) {
    f.redefine_index("CREATE INDEX t_b ON t(b) WHERE n <> 7");
    f.run("UPDATE t SET b = 'changed' WHERE n = 7");
    f.redefine_index("CREATE INDEX t_b ON t(b)");
}

struct Damage {
    const char* name;
    const char* auto_vacuum;
    std::function<void(const DamagedFile&)> apply;
};

// Faults "PRAGMA integrity_check" finds, also those a check of each table on its own cannot see (a
// page lost, a page owned twice); all but the two broken indexes "PRAGMA quick_check" finds too.
// (A row breaking a CHECK constraint is found only on a connection that can write.)
inline std::vector<Damage> database_damages() {
    return {
        {"damaged page", "NONE",
         [](const DamagedFile& f) {
             const auto pages = f.pages_of("t");
             f.put_page(pages[pages.size() / 2], std::string(DamagedFile::kPageSize, '\xff'));
         }},
        {"broken index entry", "NONE", break_index_entry},
        {"wrong row count in an index", "NONE",
         [](const DamagedFile& f) {
             f.redefine_index("CREATE INDEX t_b ON t(b) WHERE n <> 7");
             f.run("DELETE FROM t WHERE n = 7");
             f.redefine_index("CREATE INDEX t_b ON t(b)");
         }},
        {"lost page", "NONE",
         [](const DamagedFile& f) {
             f.edit_freelist([](std::string& trunk, std::uint32_t& free_count) {
                 DamagedFile::set(trunk, 4, DamagedFile::get(trunk, 4) - 1);
                 --free_count;
             });
         }},
        {"page shared by two tables", "NONE",
         [](const DamagedFile& f) {
             // The last leaf of a is swapped for b's twin leaf; a's own goes on the freelist, so no
             // page is lost and each table alone is sound.
             const auto a = f.pages_of("a");
             std::string root = f.page(a.front());
             ASSERT_EQ(root[0], '\x05');  // an interior page of a table
             ASSERT_EQ(DamagedFile::get(root, 8), a.back());
             DamagedFile::set(root, 8, f.pages_of("b").back());
             f.put_page(a.front(), root);
             f.free_again(a.back());
         }},
        {"page of a table on the freelist", "NONE", [](const DamagedFile& f) { f.free_again(f.pages_of("t").back()); }},
        {"broken freelist trunk", "NONE",
         [](const DamagedFile& f) {
             f.edit_freelist([](std::string& trunk, std::uint32_t&) { DamagedFile::set(trunk, 4, 5000); });
         }},
        {"broken index entry with auto-vacuum", "FULL", break_index_entry},
        {"NULL in a column made NOT NULL", "NONE",
         [](const DamagedFile& f) {
             f.run("UPDATE a SET pad = NULL WHERE n = 5; PRAGMA writable_schema = ON;"
                   "UPDATE sqlite_schema SET sql = 'CREATE TABLE a(n INTEGER PRIMARY KEY, pad BLOB NOT NULL)' WHERE "
                   "name = 'a'");
         }},
    };
}

}  // namespace tdm::testing
