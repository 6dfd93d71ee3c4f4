/*
 * Gathers an invoice's rows into one view, with its sums and receipt code. A plain load draws the
 * QR picture on the spot, while a save starts ReceiptQrBeingDrawn early, reads the view without
 * the picture and joins the two in ViewBeingPictured::finish. The text decides whether the early
 * picture can be used: if the stored row differs from the figures it was drawn from, a new one is
 * drawn.
 */
#include "services/invoice/view.h"

#include "core/money.h"
#include "db/contracts.h"
#include "services/invoice/receipt.h"

namespace tdm::invoice {

namespace {

// Each line's sale quantity times a price, rounded by itself, then added.
Result<std::int64_t> sum_of_lines(const std::vector<repo::StoredItem>& items, bool charged) {
    // Summed in 128 bits and narrowed with a check at the end, so a total too large becomes an
    // error and does not wrap.
    __int128 sum = 0;
    for (const auto& item : items) {
        const std::int64_t price = charged ? item.chargedPricePaisa : item.unitPricePaisa;
        // 1250 milli at 333 paisa is 416.25, which counts as 416 before the next line is added.
        sum += money::round_div(static_cast<__int128>(item.saleQtyMilli) * price, 1000);
    }
    return money::checked_narrow(sum);
}

// Everything but the QR picture. The receipt code is `known`'s when it is of the stored row; the
// lines are `written_items` when given, else read.
Result<repo::InvoiceView> load_view_without_picture(db::Db& db, std::int64_t invoice_id,
                                                    const ReceiptQrBeingDrawn* known,
                                                    std::vector<repo::StoredItem>* written_items) {
    repo::InvoiceView view;
    view.invoice = TRY(repo::load_invoice_row(db, invoice_id));
    // The caller's vector is moved from, so it must not be used afterwards.
    view.items = written_items ? std::move(*written_items) : TRY(repo::load_invoice_items(db, invoice_id));
    view.payments = TRY(repo::load_invoice_payments(db, invoice_id));
    const auto staff = TRY(repo::load_invoice_staff(db, invoice_id));
    if (view.invoice.customerId) view.customer = TRY(repo::load_party_summary(db, *view.invoice.customerId));
    if (view.invoice.vehicleId) view.vehicle = TRY(repo::load_vehicle_summary(db, *view.invoice.vehicleId));
    view.grossPaisa = TRY(sum_of_lines(view.items, false));
    // Gross less the same quantities at the charged price: 10000 against 9500 gives a discount of
    // 500.
    view.itemizedDiscountPaisa = TRY(money::checked_sub(view.grossPaisa, TRY(sum_of_lines(view.items, true))));
    view.returnedPaisa = TRY(repo::invoice_returned_paisa(db, invoice_id));
    view.collectedPreviousPaisa = TRY(repo::invoice_collected_paisa(db, invoice_id));
    // A match also saves loading the receipt secret.
    if (known && known->is_of(view.invoice)) {
        view.qrCode = known->text();
    } else {
        const std::string secret = TRY(invoice::load_receipt_secret(db));
        view.qrCode = invoice::receipt_qr_text(secret, view.invoice.invoiceNo, view.invoice.businessDate,
                                               view.invoice.totalPaisa);
    }
    if (const auto seller = repo::first_sales_person(staff)) view.salesPerson = seller->name;
    for (const auto& entry : staff) {
        if (entry.role == repo::StaffRole::service_man) view.serviceMen.push_back(entry.name);
    }
    return view;
}

}  // namespace

Result<repo::InvoiceView> load_invoice_view(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto view = TRY(load_view_without_picture(db, invoice_id, nullptr, nullptr));
    view.qrSvg = invoice::qr_svg(view.qrCode);
    return view;
}

// Members are initialised in the order they are declared, so figures_ must stay before text_, and
// text_ before picture_. The task owns a copy of the text, which lets this object be moved while
// the drawing runs. Destroying an unread future from std::async waits for its task, so a save that
// fails still waits for the picture.
ReceiptQrBeingDrawn::ReceiptQrBeingDrawn(std::string_view secret, Figures figures)
    : figures_(std::move(figures)),
      text_(receipt_qr_text(secret, figures_.invoiceNo, figures_.businessDate, figures_.totalPaisa)),
      picture_(std::async(std::launch::async, [code = text_] { return qr_svg(code); })) {}

// Compares exactly the figures that go into the code's text.
bool ReceiptQrBeingDrawn::is_of(const repo::StoredInvoice& row) const {
    return row.invoiceNo == figures_.invoiceNo && row.businessDate == figures_.businessDate &&
           row.totalPaisa == figures_.totalPaisa;
}

// Can be called once, since get() empties the future. It waits for the drawing even when the text
// turns out to differ.
std::string ReceiptQrBeingDrawn::take_picture(const std::string& text) && {
    std::string picture = picture_.get();
    if (text != text_) return qr_svg(text);
    return picture;
}

Result<ViewBeingPictured> load_saved_invoice_view(db::Db& db, std::int64_t invoice_id, ReceiptQrBeingDrawn qr,
                                                  std::vector<repo::StoredItem> written_items) {
    TDM_REQUIRES_LOCK(db);
    // qr is only lent here and must be moved after this call, not before.
    auto view = TRY(load_view_without_picture(db, invoice_id, &qr, &written_items));
    return ViewBeingPictured(std::move(view), std::move(qr));
}

// May block until the drawing ends, but needs no database. qrCode is read before view_ is moved
// out.
repo::InvoiceView ViewBeingPictured::finish() && {
    view_.qrSvg = std::move(qr_).take_picture(view_.qrCode);
    return std::move(view_);
}

}  // namespace tdm::invoice
