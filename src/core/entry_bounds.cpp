/*
 * Refuses a money amount beyond the entry bound on either side; the bound itself passes.
 */
#include "core/entry_bounds.h"

#include "core/money.h"

namespace tdm::money {

Result<void> require_entry_amount(std::int64_t amount_paisa) {
    if (amount_paisa > kLargestEntryPaisa || amount_paisa < -kLargestEntryPaisa) {
        return AppError::validation(kAmountTooLarge);
    }
    return {};
}

}  // namespace tdm::money
