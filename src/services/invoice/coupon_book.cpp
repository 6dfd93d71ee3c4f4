/*
 * Checks a coupon's code, terms and references, then stores it, and marks coupons deleted. A save
 * works on its own copy of the data: the code is trimmed and the days are rewritten in place, so
 * the later steps see and store the normal forms. Checks on the data alone run before those that
 * read the database, and all of them before the insert or update. The stored coupon is then loaded
 * back for the answer and the audit entry.
 */
#include "services/invoice/coupon_book.h"

#include <date/date.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cctype>
#include <cstdio>

#include "core/entry_bounds.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::invoice {

namespace {

// Both code lengths are counted in code points, not bytes.
constexpr std::size_t kCouponCodeMin = 2;
constexpr std::size_t kCouponCodeMax = 30;
// Stands for 100 percent in hundredths of a percent, the unit apply_coupon divides by.
constexpr std::int64_t kPercentMax = 10'000;
// One million rupees, at 100 paisa to the rupee.
constexpr std::int64_t kAmountMaxPaisa = 100'000'000;

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// A letter or number in the Unicode sense (Alphabetic, or Nd, Nl, No), "-" or "_".
bool is_code_char(UChar32 c) {
    if (c == '-' || c == '_') return true;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Walks the UTF-8 text one code point at a time: U8_NEXT moves i forward and makes c negative on a
// broken sequence, which refuses the code. Two letters of two bytes each count as 2 and pass,
// while an empty code ends at 0 and fails.
bool coupon_code_valid(const std::string& code) {
    std::size_t count = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(code.data());
    auto length = static_cast<int32_t>(code.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !is_code_char(c)) return false;
        ++count;
    }
    return count >= kCouponCodeMin && count <= kCouponCodeMax;
}

// Reads year-month-day with "-" between the parts (years of 1 to 4 digits, months and days of 1
// or 2, blanks around any part) and answers the real calendar date in its normal form
// "YYYY-MM-DD", so that comparing stored days as text compares dates.
std::optional<std::string> normal_coupon_day(const std::string& text) {
    // The position all the helpers below share; each moves it forward past what it has read, so
    // they must be called in the order of the text.
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    // Stops after `most` digits and leaves the rest unread. For "20245-1-1" it takes 2024, and the
    // dash expected next finds a 5 and refuses the text.
    auto number = [&](std::size_t most, unsigned& out) {
        std::size_t start = i;
        out = 0;
        while (i < text.size() && i - start < most && text[i] >= '0' && text[i] <= '9')
            out = out * 10 + (text[i++] - '0');
        return i > start;
    };
    auto dash = [&] {
        blanks();
        if (i >= text.size() || text[i] != '-') return false;
        ++i;
        blanks();
        return true;
    };
    unsigned y = 0, m = 0, d = 0;
    blanks();
    if (!number(4, y) || !dash() || !number(2, m) || !dash() || !number(2, d)) return std::nullopt;
    blanks();
    // Anything left after the day refuses the text, such as the last digit of "2024-03-151".
    if (i != text.size()) return std::nullopt;
    date::year_month_day ymd{date::year{static_cast<int>(y)}, date::month{m}, date::day{d}};
    // Turns away well-formed days that the calendar does not have, such as 2023-02-30.
    if (!ymd.ok()) return std::nullopt;
    char buf[16];
    // The zero padding gives text the order of dates: "2024-3-5" would sort after "2024-10-01",
    // but "2024-03-05" sorts before it.
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, m, d);
    return std::string(buf);
}

// Checks the members of a coupon other than its code and puts its days in normal form.
Result<void> check_coupon_rules(repo::CouponData& data) {
    const auto rule = AppError::validation("errors.couponRule");
    if (data.discountKind == "percent") {
        if (!within(data.discountValue, 1, kPercentMax)) return rule;
    } else if (data.discountKind == "amount") {
        if (!within(data.discountValue, 1, kAmountMaxPaisa)) return rule;
    } else {
        return rule;
    }
    // No limit is expressed by an absent value. A usage limit of 0 would refuse every use in
    // apply_coupon, and a maximum discount of 0 would take nothing off.
    for (const auto& limit : {data.maxDiscountPaisa, data.usageLimitTotal, data.usageLimitPerCustomer}) {
        if (limit && *limit < 1) return rule;
    }
    if (data.minBillPaisa < 0) return rule;
    TRY(money::require_entry_amount(data.minBillPaisa));
    if (data.maxDiscountPaisa) TRY(money::require_entry_amount(*data.maxDiscountPaisa));
    // Writes the normal form back into the data, which the text comparison of the two days below
    // relies on.
    for (auto* day : {&data.startsOn, &data.expiresOn}) {
        if (!*day) continue;
        auto normal = normal_coupon_day(**day);
        if (!normal) return rule;
        *day = *normal;
    }
    // The same first and last day is accepted and makes a coupon for one day.
    if (data.startsOn && data.expiresOn && *data.startsOn > *data.expiresOn) return rule;
    return {};
}

Result<void> check_coupon_references(db::Db& db, const repo::CouponData& data) {
    for (std::int64_t category_id : data.categoryIds) {
        if (!TRY(repo::live_category_exists(db, category_id))) return AppError::validation("errors.couponRule");
    }
    if (data.customerId && !TRY(repo::live_customer_exists(db, *data.customerId))) {
        return AppError::validation("errors.customerGone");
    }
    return {};
}

}  // namespace

Result<repo::CouponView> save_coupon(db::Db& db, std::optional<std::int64_t> id, repo::CouponData data,
                                     std::int64_t user_id, Instant now, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    data.code = text::trim(data.code);
    if (!coupon_code_valid(data.code)) return AppError::validation("errors.couponCode");
    TRY(check_coupon_rules(data));
    TRY(check_coupon_references(db, data));
    // Uniqueness is tested on the key rather than the typed code, because apply_coupon finds a
    // coupon by that key. The id goes along so that a coupon saved again under its own code does
    // not clash with itself.
    std::string code_key = repo::coupon_code_key(data.code);
    if (TRY(repo::coupon_key_taken(db, code_key, id))) return AppError::validation("errors.couponTaken");

    std::int64_t coupon_id = 0;
    if (id) {
        // Only the failure matters here: an id of no live coupon stops with NotFound before the
        // update.
        TRY(repo::load_coupon(db, *id));
        TRY(repo::update_coupon(db, *id, data, code_key, now_text));
        coupon_id = *id;
    } else {
        coupon_id = TRY(repo::insert_coupon(db, data, code_key, new_ulid(now), user_id, now_text));
    }
    auto view = TRY(repo::load_coupon(db, coupon_id));
    TRY(audit::write_audit(db, now_text, user_id,
                           {"save", "coupon", view.id, std::nullopt, Json{{"code", view.data.code}}, std::nullopt}));
    return view;
}

Result<repo::CouponView> delete_coupon(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                       const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // Loaded before the mark, since the answer and the audit entry show the coupon as it was.
    auto coupon = TRY(repo::load_coupon(db, id));
    TRY(repo::mark_coupon_deleted(db, id, user_id, reason, now_text));
    TRY(audit::write_audit(db, now_text, user_id,
                           {"delete", "coupon", id, Json{{"code", coupon.data.code}}, std::nullopt, reason}));
    return coupon;
}

}  // namespace tdm::invoice
