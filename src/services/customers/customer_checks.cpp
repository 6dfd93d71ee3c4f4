/*
 * Turns a customer as typed into the one to store. It starts from a copy of the input, overwrites
 * the texts with their checked forms and lets the remaining fields through as they came. A failing
 * check returns its error at once, so the caller gets either a complete record or no record.
 */
#include "services/customers/customer_checks.h"

#include "core/phone.h"
#include "core/text_checks.h"

namespace tdm::customers {

namespace {

// Percentages are held in hundredths of a percent: 2,500 is 25 % and 10,000 the whole price.
constexpr std::int64_t kWholeDiscountBp = 10'000;

// One of each mark anywhere is enough, in either order: "a.b@c" passes, "a@b" does not.
bool has_email_marks(const std::string& email) {
    return email.find('@') != std::string::npos && email.find('.') != std::string::npos;
}

// An amount has no upper bound here, and an absent credit limit passes, as does one of 0. With
// kind none the value is not looked at, because it is set to 0 before the record is returned.
Result<void> check_discount(const repo::CustomerData& d) {
    bool bad_amount = d.discountKind == DiscountLimitKind::amount && d.maxDiscountValue < 0;
    bool bad_percent = d.discountKind == DiscountLimitKind::percent &&
                       (d.maxDiscountValue < 0 || d.maxDiscountValue > kWholeDiscountBp);
    bool bad_credit = d.creditLimitPaisa && *d.creditLimitPaisa < 0;
    if (bad_amount || bad_percent || bad_credit) return AppError::validation("errors.discountLimit");
    return {};
}

}  // namespace

Result<repo::CustomerData> check_customer_data(const repo::CustomerData& in, bool pk) {
    repo::CustomerData out = in;
    out.email = TRY(require_max_len(in.email, text_limits::kCustomerEmail));
    if (!out.email.empty() && !has_email_marks(out.email)) return AppError::validation("errors.emailFormat");
    TRY(check_discount(in));
    out.name = TRY(require_text(in.name, text_limits::kCustomerName, "errors.nameRequired"));
    out.companyName = TRY(require_max_len(in.companyName, text_limits::kCustomerCompanyName));
    out.phone = TRY(phone::clean_phone_field(in.phone, pk));
    out.phone2 = TRY(phone::clean_phone_field(in.phone2, pk));
    out.address = TRY(require_max_len(in.address, text_limits::kCustomerAddress));
    out.area = TRY(require_max_len(in.area, text_limits::kCustomerArea));
    out.city = TRY(require_max_len(in.city, text_limits::kCustomerCity));
    // The length limit applies to the number as typed, before formatting.
    out.cnic = phone::format_cnic(TRY(require_max_len(in.cnic, text_limits::kCustomerIdNumber)), pk);
    out.ntn = TRY(require_max_len(in.ntn, text_limits::kCustomerNtn));
    out.gstNumber = TRY(require_max_len(in.gstNumber, text_limits::kCustomerGstNumber));
    out.notes = TRY(require_max_len(in.notes, text_limits::kCustomerNotes));
    if (out.discountKind == DiscountLimitKind::none) out.maxDiscountValue = 0;
    return out;
}

}  // namespace tdm::customers
