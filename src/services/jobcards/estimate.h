// The money of a job card: a part line's worth and the estimate of parts plus labour. Products
// are formed in 128 bits and rounded half away from zero; a total that does not fit in 64 bits
// is refused with "errors.amountTooLarge" rather than wrapped.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "db/repo/jobcards/jobcards.h"

namespace tdm::jobcards {

// qtyMilli x pricePaisa / 1000.
Result<std::int64_t> part_line_total(std::int64_t qty_milli, std::int64_t price_paisa);
Result<std::int64_t> job_parts_total(const std::vector<repo::JobPart>& parts);
// Parts plus every labour amount; hours price nothing. No discount, tax or rounding to rupees.
Result<std::int64_t> job_estimate(const std::vector<repo::JobPart>& parts, const std::vector<repo::JobLabour>& labour);

}  // namespace tdm::jobcards
