// Tips left for staff on invoices and their payout from the drawer. Rows are never deleted; the
// three payout columns are set together, once.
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

struct TipRow {
    std::int64_t id = 0;
    std::int64_t invoiceId = 0;
    std::string invoiceNo;
    std::string businessDate;
    std::int64_t staffId = 0;
    std::string staff;
    std::int64_t amountPaisa = 0;
    std::optional<std::string> paidOutDate;
};
TDM_DOCS(TipRow, "A tip left for a staff member on an invoice.", {"businessDate", "The invoice's business date."},
         {"paidOutDate", "Business date of the payout; null while unpaid."})
TDM_RECORD(TipRow, id, invoiceId, invoiceNo, businessDate, staffId, staff, amountPaisa, paidOutDate)

// The tips of one invoice (or of all when none), only the unpaid ones when asked, ordered by
// staff name (byte order) and tip id. Deleted invoices and inactive staff are not filtered.
Result<std::vector<TipRow>> list_tip_rows(db::Db& db, std::optional<std::int64_t> invoice_id, bool unpaid_only);

// The business date of a live invoice; none when unknown or deleted.
Result<std::optional<std::string>> live_invoice_date(db::Db& db, std::int64_t invoice_id);
Result<void> insert_tip(db::Db& db, const std::string& uuid, std::int64_t invoice_id, std::int64_t staff_id,
                        std::int64_t amount_paisa, const std::string& at);
// Pays every unpaid tip of the staff member; answers how many.
Result<std::int64_t> pay_out_tips(db::Db& db, std::int64_t staff_id, const std::string& at, const std::string& date,
                                  std::int64_t user_id);

}  // namespace tdm::repo
