// Document numbers: a counter per document kind and a pattern such as "PO-{YY}{MM}-{SEQ:5}".
//
// Invariants:
//  1. A number is never reused: the next sequence is above both the stored counter and the
//     largest `seq` already in the document's table, so a lost counter or a restored table
//     cannot make a number repeat.
//  2. The counter moves inside the creating command's transaction, so an abandoned document
//     gives its number to the next one.
// Order in a creating command: business date, next_sequence, format_document_number, INSERT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/numbering.h"

namespace tdm::numbering {

enum class Document { invoice, credit_note, supplier_return, purchase_order, job_card, stock_transfer };

struct DocumentNumbering {
    std::string_view counter_key;  // app_meta key holding the counter as decimal text
    repo::NumberedTable table;     // the document's table, whose largest stored seq is a floor
    // The fixed pattern; invoices use the shop's invoice_number_format and invoice_prefix instead
    // (this is that setting's default).
    std::string_view pattern;
};
const DocumentNumbering& numbering_of(Document document);

// The next sequence number of `document`, stored back as its counter. "errors.numbersUsedUp" once
// the counter or a stored seq holds the largest int64.
// REQUIRES: connection locked, inside the caller's write transaction (the creating command's).
Result<std::int64_t> next_sequence(db::Db& db, Document document);

// Fills {PREFIX}, {YYYY}, {YY}, {MM}, {DD}, {SEQ} and {SEQ:n} (zero-padded to n digits, n at most
// 12, an unreadable n counting as 1); any other text in braces is copied unchanged. Never fails.
// REQUIRES: business_date is "YYYY-MM-DD".
std::string format_document_number(std::string_view pattern, std::string_view prefix, std::string_view business_date,
                                   std::int64_t seq);

}  // namespace tdm::numbering
