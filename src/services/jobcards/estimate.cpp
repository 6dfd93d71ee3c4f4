#include "services/jobcards/estimate.h"

#include "core/money.h"

namespace tdm::jobcards {

Result<std::int64_t> part_line_total(std::int64_t qty_milli, std::int64_t price_paisa) {
    return money::checked_mul_div_round(qty_milli, price_paisa, 1000);
}

Result<std::int64_t> job_parts_total(const std::vector<repo::JobPart>& parts) {
    // Each line fits in 64 bits, so no count of lines a card can hold overflows 128.
    __int128 sum = 0;
    for (const auto& part : parts) sum += TRY(part_line_total(part.qtyMilli, part.pricePaisa));
    return money::checked_narrow(sum);
}

Result<std::int64_t> job_estimate(const std::vector<repo::JobPart>& parts, const std::vector<repo::JobLabour>& labour) {
    __int128 sum = TRY(job_parts_total(parts));
    for (const auto& line : labour) sum += line.amountPaisa;
    return money::checked_narrow(sum);
}

}  // namespace tdm::jobcards
