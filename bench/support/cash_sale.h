// The counter's draft of a retail cash sale of `lines`, paid in full, as the page sends it to
// preview_invoice and save_invoice: no customer, discount, charges or notes.
#pragma once

#include <utility>

#include "util/json.h"

namespace tdm::bench {

inline Json cash_sale_draft(Json lines) {
    return {{"layout", "retail"},
            {"walkinName", ""},
            {"walkinPhone", ""},
            {"gstInvoice", false},
            {"gstInvoiceNo", ""},
            {"lines", std::move(lines)},
            {"invoiceDiscountKind", "percent"},
            {"invoiceDiscountValue", 0},
            {"serviceChargesPaisa", 0},
            {"shippingPaisa", 0},
            {"payments", Json::array()},
            {"payInFull", true},
            {"collectPreviousPaisa", 0},
            {"serviceMen", Json::array()},
            {"additionalText", ""},
            {"notes", ""}};
}

}  // namespace tdm::bench
