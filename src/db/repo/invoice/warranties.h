// The warranty store as the lookup reads it, a sale writes it and a status change updates it. The
// rows are written by the invoice engine (insert_warranty) when goods with a warranty are sold,
// voided by credit notes and invoice deletion, and written again when an invoice is edited.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One warranty as the lookup answers it. `status` is as stored: a warranty past its end stays
// "active"; only a negative daysLeft shows it has run out.
struct WarrantyRow {
    std::int64_t id = 0;
    std::string product;
    std::optional<std::string> serial;
    std::int64_t invoiceId = 0;
    std::string invoiceNo;
    std::optional<std::string> customer;
    std::optional<std::string> phone;
    std::string startsOn;
    std::string endsOn;
    std::string status;
    std::int64_t daysLeft = 0;
    std::string notes;
};
TDM_RECORD(WarrantyRow, id, product, serial, invoiceId, invoiceNo, customer, phone, startsOn, endsOn, status, daysLeft,
           notes)

// What a lookup matches on, each by whole keys: a serial's key, an invoice number (ASCII case
// ignored), a customer's phone key (never when empty).
struct WarrantyKeys {
    std::string serialKey;
    std::string invoiceNo;
    std::string phoneKey;
};

// The warranties of live invoices that match any key, latest ending first, at most 100, of every
// status; daysLeft is left 0 for the caller.
Result<std::vector<WarrantyRow>> find_warranties(db::Db& db, const WarrantyKeys& keys);

// A new warranty of a line sold (of one of its serials, or of the line when it has none), active
// with no notes.
Result<void> insert_warranty(db::Db& db, const std::string& uuid, std::optional<std::int64_t> serial_id,
                             std::int64_t invoice_item_id, std::optional<std::int64_t> customer_id,
                             const std::string& starts_on, const std::string& ends_on, const std::string& now_text);

// Sets the status and appends the note (after one space, when not empty) to the stored notes,
// trimmed of spaces at both ends; answers false when no warranty has that id.
Result<bool> update_warranty_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& note,
                                    const std::string& now_text);

}  // namespace tdm::repo
