/*
 * Builds a sorted list of text facts from a database's schema and compares a file's list with the
 * one made by running the embedded migrations in memory. Both lists come from the same
 * schema_facts, so a change to the fact format affects both sides alike. The expected list is
 * built on first use and kept per version behind a mutex. A mismatch is logged with one differing
 * fact and answered with the same validation error as an unreadable schema.
 */
#include "db/check/schema_match.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "db/contracts.h"
#include "db/migrations.h"
#include "db/row_reader.h"
#include "util/invariant_check.h"
#include "util/log.h"

namespace tdm::db {

namespace {

constexpr const char* kSchemaRows = "SELECT type, name, tbl_name, sql FROM sqlite_schema";
// Unlike table_info, table_xinfo also lists hidden and generated columns. "notnull" is quoted
// because NOTNULL is an SQLite keyword.
constexpr const char* kTableColumns =
    "SELECT cid, name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, 'main')";

// Separates the fields of one fact; no name or CREATE text the migrations write holds it.
constexpr char kField = '\x1f';

struct SchemaRow {
    std::string type;
    std::string name;
    std::string table;
    std::optional<std::string> sql;  // none for the indexes SQLite makes for UNIQUE and PRIMARY KEY
};

Result<std::vector<SchemaRow>> schema_rows(Db& db) {
    auto stmt = TRY(db.prepare(kSchemaRows));
    std::vector<SchemaRow> rows;
    while (TRY(stmt.step())) {
        RowReader row(stmt);
        // Braces evaluate their items left to right, so the reads follow the column order of
        // kSchemaRows; keep the two in step.
        SchemaRow r{row.text(), row.text(), row.text(), row.opt_text()};
        TRY(row.done("sqlite_schema"));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The "=" keeps an absent value apart from a text that spells it: no default gives "null", a
// default written as null gives "=null".
std::string optional_field(const std::optional<std::string>& value) { return value ? "=" + *value : "null"; }

Result<void> add_column_facts(Db& db, const std::string& table, std::vector<std::string>& facts) {
    auto stmt = TRY(db.prepare(kTableColumns));
    stmt.bind(1, table);
    while (TRY(stmt.step())) {
        RowReader row(stmt);
        std::string fact = "column" + std::string(1, kField) + table;
        fact += kField + std::to_string(row.integer());
        fact += kField + row.text();
        fact += kField + row.text();
        fact += kField + std::to_string(row.integer());
        fact += kField + optional_field(row.opt_text());
        fact += kField + std::to_string(row.integer());
        fact += kField + std::to_string(row.integer());
        TRY(row.done("pragma_table_xinfo"));
        facts.push_back(std::move(fact));
    }
    return {};
}

// A virtual table's columns are its module's, declared from the CREATE text compared already;
// asking for them would run the module over the file's own rows.
bool is_virtual(const SchemaRow& row) { return row.sql && row.sql->rfind("CREATE VIRTUAL TABLE", 0) == 0; }

Result<std::vector<std::string>> built_schema_facts(int version) {
    auto memory = TRY(Db::open(":memory:"));
    // One transaction around all the migrations, so their statements do not each commit on their
    // own.
    TRY(memory->exec("BEGIN"));
    for (const auto& m : embedded_migrations()) {
        if (m.number <= version) TRY(memory->exec(m.sql));
    }
    TRY(memory->exec("COMMIT"));
    return schema_facts(*memory);
}

// The facts of the schema the migrations create for `version`, built once per process.
Result<std::vector<std::string>> expected_schema_facts(int version) {
    static std::mutex guard;
    static std::map<int, std::vector<std::string>> built;
    // Held through the build as well, so two threads asking for the same version cannot both run
    // the migrations. A failed build returns before emplace, stores nothing and is tried again on
    // the next call.
    std::lock_guard lock(guard);
    if (auto it = built.find(version); it != built.end()) return it->second;
    auto facts = TRY(built_schema_facts(version));
    return built.emplace(version, std::move(facts)).first->second;
}

// The first fact found on one side only, for the log.
std::string first_difference(const std::vector<std::string>& file, const std::vector<std::string>& expected) {
    std::vector<std::string> differ;
    std::set_symmetric_difference(file.begin(), file.end(), expected.begin(), expected.end(),
                                  std::back_inserter(differ));
    // Both inputs must be sorted. Where a fact was altered, both its forms are in the list and the
    // one that sorts first is reported, whichever side it came from.
    std::string fact = differ.empty() ? std::string() : differ.front();
    std::replace(fact.begin(), fact.end(), kField, ' ');
    return fact.substr(0, 200);
}

}  // namespace

std::string collapse_whitespace(const std::string& sql) {
    std::string collapsed;
    bool space = false;
    for (char c : sql) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // A space is only noted here and written before the next other character, so none
            // appears at either end: " a \n b " becomes "a b".
            space = !collapsed.empty();
            continue;
        }
        if (space) collapsed += ' ';
        space = false;
        collapsed += c;
    }
    return collapsed;
}

Result<std::vector<std::string>> schema_facts(Db& db) {
    TDM_REQUIRES_LOCK(db);
    const auto rows = TRY(schema_rows(db));
    std::vector<std::string> facts;
    for (const auto& row : rows) {
        const std::optional<std::string> sql = row.sql ? std::optional(collapse_whitespace(*row.sql)) : std::nullopt;
        facts.push_back(row.type + kField + row.name + kField + row.table + kField + optional_field(sql));
    }
    for (const auto& row : rows) {
        if (row.type == "table" && !is_virtual(row)) TRY(add_column_facts(db, row.name, facts));
    }
    // Rows arrive in no promised order; sorting makes equal schemas equal vectors and meets the
    // precondition of set_symmetric_difference.
    std::sort(facts.begin(), facts.end());
    return facts;
}

Result<void> check_schema_matches(Db& file, int version) {
    TDM_REQUIRES_LOCK(file);
    TDM_ASSERT(version >= 1 && version <= kSchemaVersion, "a schema version this program never wrote");
    const auto expected = TRY(expected_schema_facts(version));
    // No TRY here: the read error is replaced below, while a failed build of the expected facts is
    // passed on unchanged.
    auto found = schema_facts(file);
    // A schema SQLite cannot even describe is not one this program wrote.
    if (!found) return AppError::validation("errors.backupForeign");
    if (*found != expected) {
        log::warn("tdm_lib::db::check", "backup schema differs from version " + std::to_string(version) +
                                            " at: " + first_difference(*found, expected));
        return AppError::validation("errors.backupForeign");
    }
    return {};
}

}  // namespace tdm::db
