// The sales list: stored invoices one page at a time, newest number first, filtered by business
// date and customer and searched by invoice number, customer name or phone, registration or
// walk-in name. Also the one question the receipt check asks of the invoices.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct InvoiceFilter {
    std::string dateFrom;  // business dates "YYYY-MM-DD", both ends included, compared as text
    std::string dateTo;
    std::string q;
    std::optional<std::int64_t> customerId;
    bool includeDeleted = false;  // honoured for admins only (the caller decides)
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};
TDM_DOCS(InvoiceFilter, "", {"q", "Invoice number, customer name or phone, registration."})
TDM_RECORD(InvoiceFilter, dateFrom, dateTo, q, customerId, includeDeleted, limit, offset)

struct InvoiceRow {
    std::int64_t id = 0;
    std::string invoiceNo;
    std::string businessDate;
    std::string createdAt;
    std::optional<std::string> customerName;   // the customer's, else a non-empty walk-in name
    std::optional<std::string> customerPhone;  // the customer's (even ""), else a non-empty walk-in phone
    std::optional<std::string> regNo;
    std::int64_t items = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;
    std::int64_t returnedPaisa = 0;  // live credit notes only
    std::optional<std::string> createdByName;
    bool deleted = false;
};
TDM_RECORD(InvoiceRow, id, invoiceNo, businessDate, createdAt, customerName, customerPhone, regNo, items, totalPaisa,
           paidPaisa, creditPaisa, returnedPaisa, createdByName, deleted)

// `show_deleted` already reflects the caller's role. The page size is clamped to 1..1000 (200
// when absent) and a negative offset raised to 0.
Result<Page<InvoiceRow>> list_invoice_rows(db::Db& db, const InvoiceFilter& filter, bool show_deleted);

// A live invoice carries this number, business date and total.
Result<bool> live_invoice_matches(db::Db& db, const std::string& invoice_no, std::int64_t total_paisa,
                                  const std::string& business_date);

}  // namespace tdm::repo
