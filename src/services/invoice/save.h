// The row writers of a saved invoice: the GST number, the invoices row, and its lines, payments
// and staff. create_invoice (create.h) runs them for a new sale; the editing of a stored
// invoice calls them one by one under the invoice's own id, stored business date and warehouse,
// with update_invoice_row in place of the insert.
//
// REQUIRES (all that take a Db): connection locked, inside the caller's write transaction. None
// of them commits, rolls back or takes a lock; the first error is returned and the caller
// abandons the transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/invoice_writes.h"
#include "db/repo/settings.h"
#include "db/repo/staff.h"
#include "services/invoice/build.h"

namespace tdm::invoice {

// The GST number of the bill: none when it is no GST invoice; the typed number; else the next of
// the "seq_gst" counter in the shop's GST format ("{PREFIX}-GST-{SEQ:5}" when that is blank).
// "errors.gstNumberTaken" when another live invoice than `editing_id` holds it.
Result<std::optional<std::string>> assign_gst_invoice_no(db::Db& db, const InvoiceDraft& draft,
                                                         const repo::InvoiceSettings& settings,
                                                         const std::string& business_date,
                                                         std::optional<std::int64_t> editing_id);
// Replaces "MM" by the month, then "DD" by the day, then "NN" by the counter (at least two digits).
std::string fill_gst_number_format(std::string_view pattern, const std::string& business_date, std::int64_t counter);

// The row values live with their writer; the engine and the corrections build them under this name.
using InvoiceRow = repo::InvoiceRowValues;

InvoiceRow new_invoice_row(const InvoiceDraft& draft, const BuiltInvoice& built, const std::string& business_date,
                           const std::optional<std::string>& expected_visit_date, std::int64_t warehouse_id,
                           const std::optional<std::string>& gst_invoice_no);
// Inserts the identity columns (uuid, number, seq, business date, warehouse, created/updated)
// with the columns update_invoice_row writes and the coupon and points redeemed, in one
// statement. Answers the new id.
Result<std::int64_t> insert_invoice_row(db::Db& db, const std::string& invoice_no, std::int64_t seq,
                                        const InvoiceRow& row, const std::string& now_text, std::int64_t user_id);
// Rewrites every column but the identity ones, coupon_id, loyalty_points_redeemed, job_card_id,
// edit_count and the deletion columns.
Result<void> update_invoice_row(db::Db& db, std::int64_t invoice_id, const InvoiceRow& row, const std::string& now_text,
                                std::int64_t user_id);

// One of the bill's staff: its sales person or one of its service men.
struct InvoiceStaff {
    std::int64_t staffId = 0;
    repo::StaffRole role = repo::StaffRole::sales_person;
};
// The sales person first, then each service man in order.
std::vector<InvoiceStaff> invoice_staff_roles(const InvoiceDraft& draft);

// Detaches commissions and reminders from the invoice's current lines, deletes its lines,
// payments and staff, and writes the new ones. Answers the new invoice_items ids in line order.
Result<std::vector<std::int64_t>> write_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                         const std::vector<BuiltLine>& lines,
                                                         const std::vector<LineTotals>& line_totals,
                                                         const std::vector<PaymentLine>& payments,
                                                         const std::vector<InvoiceStaff>& staff,
                                                         const std::string& now_text);
// The same for an invoice row inserted in this transaction: no row can point at it yet (the
// foreign keys are enforced and invoices are never deleted), so there is nothing to detach or
// delete, and the clean-up statements, some of which scan whole tables, are left out.
Result<std::vector<std::int64_t>> write_new_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                             const std::vector<BuiltLine>& lines,
                                                             const std::vector<LineTotals>& line_totals,
                                                             const std::vector<PaymentLine>& payments,
                                                             const std::vector<InvoiceStaff>& staff,
                                                             const std::string& now_text);

}  // namespace tdm::invoice
