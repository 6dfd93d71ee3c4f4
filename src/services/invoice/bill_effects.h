// What a saved bill does to the customer's vehicle, memberships, job card and account: tyres
// fitted, memberships sold and washes used, the job card delivered, the vehicle's visit and
// mileage, the earlier balance collected with the bill, and the customer's visit dates, balance
// and reminders. An edit runs the same steps again under the invoice's own id: the steps that
// keep rows of their own replace them.
//
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "services/invoice/build.h"

namespace tdm::invoice {

// Tyres, memberships sold, washes taken from a membership, then the job card
// ("errors.jobCardClosed" when it is deleted, cancelled or billed by another invoice).
Result<void> link_invoice_services(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                   const std::vector<BuiltLine>& lines, const std::vector<std::int64_t>& item_ids,
                                   const std::string& business_date, const std::string& now_text);
// Only with a vehicle: its visit fields, last oil, and the bill's one mileage row.
Result<void> record_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                  const BuiltInvoice& built, const std::string& business_date,
                                  const std::string& now_text, std::int64_t user_id);
// Marks the invoice's earlier receipts deleted ("invoice edited"), then writes the receipt of the
// collected earlier balance, when there is one.
Result<void> record_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const std::string& business_date, const std::string& now_text,
                                      std::int64_t user_id);
// The same two for an invoice row inserted in this transaction, which has no earlier mileage row
// or receipt to replace (see write_new_invoice_children): those look-ups scan whole tables.
Result<void> record_new_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const BuiltInvoice& built, const std::string& business_date,
                                      const std::string& now_text, std::int64_t user_id);
Result<void> record_new_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                          const std::string& business_date, const std::string& now_text,
                                          std::int64_t user_id);
// Only with a customer: first and last visit dates, then the stored balance and the reminders.
Result<void> mark_first_visit(db::Db& db, std::optional<std::int64_t> customer_id, const std::string& business_date,
                              const std::string& now_text);

}  // namespace tdm::invoice
