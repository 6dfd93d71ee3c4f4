#include "services/invoice/view.h"

#include "core/money.h"
#include "services/invoice/receipt.h"

namespace tdm::invoice {

namespace {

// Each line's sale quantity times a price, rounded by itself, then added.
Result<std::int64_t> sum_of_lines(const std::vector<repo::StoredItem>& items, bool charged) {
    __int128 sum = 0;
    for (const auto& item : items) {
        const std::int64_t price = charged ? item.chargedPricePaisa : item.unitPricePaisa;
        sum += money::round_div(static_cast<__int128>(item.saleQtyMilli) * price, 1000);
    }
    return money::checked_narrow(sum);
}

// Everything but the QR picture.
Result<repo::InvoiceView> load_view_without_picture(db::Db& db, std::int64_t invoice_id) {
    repo::InvoiceView view;
    view.invoice = TRY(repo::load_invoice_row(db, invoice_id));
    view.items = TRY(repo::load_invoice_items(db, invoice_id));
    view.payments = TRY(repo::load_invoice_payments(db, invoice_id));
    const auto staff = TRY(repo::load_invoice_staff(db, invoice_id));
    if (view.invoice.customerId) view.customer = TRY(repo::load_party_summary(db, *view.invoice.customerId));
    if (view.invoice.vehicleId) view.vehicle = TRY(repo::load_vehicle_summary(db, *view.invoice.vehicleId));
    view.grossPaisa = TRY(sum_of_lines(view.items, false));
    view.itemizedDiscountPaisa = TRY(money::checked_sub(view.grossPaisa, TRY(sum_of_lines(view.items, true))));
    view.returnedPaisa = TRY(repo::invoice_returned_paisa(db, invoice_id));
    view.collectedPreviousPaisa = TRY(repo::invoice_collected_paisa(db, invoice_id));
    const std::string secret = TRY(invoice::load_receipt_secret(db));
    view.qrCode = invoice::receipt_qr_text(secret, view.invoice.invoiceNo, view.invoice.businessDate,
                                           view.invoice.totalPaisa);
    if (const auto seller = repo::first_sales_person(staff)) view.salesPerson = seller->name;
    for (const auto& entry : staff) {
        if (entry.role == "service_man") view.serviceMen.push_back(entry.name);
    }
    return view;
}

}  // namespace

Result<repo::InvoiceView> load_invoice_view(db::Db& db, std::int64_t invoice_id) {
    auto view = TRY(load_view_without_picture(db, invoice_id));
    view.qrSvg = invoice::qr_svg(view.qrCode);
    return view;
}

Result<ViewBeingPictured> load_invoice_view_picturing_apart(db::Db& db, std::int64_t invoice_id) {
    auto view = TRY(load_view_without_picture(db, invoice_id));
    auto picture = std::async(std::launch::async, [code = view.qrCode] { return invoice::qr_svg(code); });
    return ViewBeingPictured(std::move(view), std::move(picture));
}

repo::InvoiceView ViewBeingPictured::finish() && {
    view_.qrSvg = picture_.get();
    return std::move(view_);
}

}  // namespace tdm::invoice
