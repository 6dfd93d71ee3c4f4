// An invoice as the counter, the invoices screen and the printed layouts show it.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <utility>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoices.h"

namespace tdm::invoice {

// The whole view with its receipt code. NotFound when no invoice has the id; a customer or
// vehicle row that the invoice points at but that does not exist is a Database error.
Result<repo::InvoiceView> load_invoice_view(db::Db& db, std::int64_t invoice_id);

// The same view with its QR picture still being drawn on a thread of its own. A save reads the
// view inside its transaction, so that the picture (libqrencode's mask search, a tenth of the
// save) is drawn while the commit waits on the disk.
class ViewBeingPictured {
public:
    ViewBeingPictured(repo::InvoiceView view, std::future<std::string> picture)
        : view_(std::move(view)), picture_(std::move(picture)) {}
    // The whole view, once the picture is drawn.
    repo::InvoiceView finish() &&;

private:
    repo::InvoiceView view_;
    std::future<std::string> picture_;
};
Result<ViewBeingPictured> load_invoice_view_picturing_apart(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::invoice
