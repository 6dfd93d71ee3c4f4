/*
 * Joins the stored head with its part and labour lines, parsing the checklist and working out the
 * totals on each load.
 */
#include "services/jobcards/view.h"

#include "core/money.h"
#include "db/contracts.h"
#include "services/jobcards/checklist.h"
#include "services/jobcards/estimate.h"

namespace tdm::jobcards {

Result<repo::JobCardView> load_job_card(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto parts = TRY(repo::load_job_parts(db, id));
    auto labour = TRY(repo::load_job_labour(db, id));
    auto stored = TRY(repo::load_job_head(db, id));
    if (!stored) return AppError::not_found();

    repo::JobCardView view = std::move(stored->view);
    view.checklist = read_checklist(stored->checklistJson);
    __int128 parts_sum = 0;
    for (auto& part : parts) {
        // Each line is rounded before it is summed, as the estimate does: two parts worth 997.5
        // give 1996, not 1995. The 128-bit sums are narrowed at the end, so too large a total
        // fails the load.
        part.totalPaisa = TRY(part_line_total(part.qtyMilli, part.pricePaisa));
        parts_sum += part.totalPaisa;
    }
    __int128 labour_sum = 0;
    for (const auto& line : labour) labour_sum += line.amountPaisa;
    view.partsPaisa = TRY(money::checked_narrow(parts_sum));
    view.labourPaisa = TRY(money::checked_narrow(labour_sum));
    view.parts = std::move(parts);
    view.labour = std::move(labour);
    return view;
}

}  // namespace tdm::jobcards
