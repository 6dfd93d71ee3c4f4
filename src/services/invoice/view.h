// An invoice as the counter, the invoices screen and the printed layouts show it.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::invoice {

// The whole view with its receipt code. NotFound when no invoice has the id; a customer or
// vehicle row that the invoice points at but that does not exist is a Database error.
// REQUIRES: connection locked.
Result<repo::InvoiceView> load_invoice_view(db::Db& db, std::int64_t invoice_id);

// A receipt's QR text with its picture drawn on a thread of its own (libqrencode's mask search is
// about a tenth of a sale's save), so that a save draws it while it writes its rows and commits.
class ReceiptQrBeingDrawn {
public:
    // What the code signs.
    struct Figures {
        std::string invoiceNo;
        std::string businessDate;
        std::int64_t totalPaisa = 0;
    };
    ReceiptQrBeingDrawn(std::string_view secret, Figures figures);
    // Whether it is the code of a row with these figures (under the same secret).
    bool is_of(const repo::StoredInvoice& row) const;
    const std::string& text() const { return text_; }
    // The picture of `text`: the one being drawn when it is of the same text, else one drawn now.
    std::string take_picture(const std::string& text) &&;

private:
    Figures figures_;
    std::string text_;
    std::future<std::string> picture_;
};

// A view read inside a write whose QR picture is still being drawn.
class ViewBeingPictured {
public:
    ViewBeingPictured(repo::InvoiceView view, ReceiptQrBeingDrawn qr) : view_(std::move(view)), qr_(std::move(qr)) {}
    // The whole view, once the picture is drawn.
    repo::InvoiceView finish() &&;

private:
    repo::InvoiceView view_;
    ReceiptQrBeingDrawn qr_;
};
// The view without its picture, paired with the receipt code being drawn for the invoice; its lines
// are `written_items`, the lines a save just wrote as load_invoice_items would read them.
// REQUIRES: connection locked.
Result<ViewBeingPictured> load_saved_invoice_view(db::Db& db, std::int64_t invoice_id, ReceiptQrBeingDrawn qr,
                                                  std::vector<repo::StoredItem> written_items);

}  // namespace tdm::invoice
