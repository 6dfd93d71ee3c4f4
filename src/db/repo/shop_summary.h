// The figures that describe a shop's database as a whole: what the about box, the support
// folder's information and the preview of a backup file show of it.
//
// Every read here works on any connection to a shop's file, also a read-only one opened on a
// backup, and writes nothing.
// REQUIRES (all): connection locked (a connection not shared behind the lock counts as locked by
// its owner).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The live (not deleted) invoices: how many, and their first and last business dates (none
// without invoices).
struct InvoiceSpan {
    std::int64_t count = 0;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
};
Result<InvoiceSpan> live_invoice_span(db::Db& db);

// What a backup's invoices hold: live and deleted counts, the business-date span and the last
// creation instant over all of them, and the total of the live ones.
struct InvoiceStats {
    std::int64_t live = 0;
    std::int64_t deleted = 0;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
    std::optional<std::string> lastCreatedAt;
    std::int64_t liveTotalPaisa = 0;
};
Result<InvoiceStats> invoice_stats(db::Db& db);

// Every invoice row, deleted ones included.
Result<std::int64_t> count_all_invoices(db::Db& db);
Result<std::int64_t> count_live_customers(db::Db& db);
Result<std::int64_t> count_live_products(db::Db& db);

// Whether the file holds the five tables every shop's database has (invoices, users,
// shop_settings, products, audit_log).
Result<bool> holds_shop_tables(db::Db& db);

// The shop name of the settings row and the industry of the business-profile row, as stored;
// nothing for a missing row or a NULL.
Result<std::optional<std::string>> stored_shop_name(db::Db& db);
Result<std::optional<std::string>> stored_industry(db::Db& db);

}  // namespace tdm::repo
