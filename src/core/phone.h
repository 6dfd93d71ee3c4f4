// Phone numbers and identity-card numbers: the one place that decides how they are stored and
// matched. Customers, suppliers, staff, the walk-in phone of a sale, the warranty lookup and
// the customer import all clean their phones here.
//
// Invariants:
//  1. A phone key holds ASCII digits only; two spellings of one Pakistani mobile share a key.
//  2. A recognised mobile is stored in its canonical form "03XXXXXXXXX", so cleaning a stored
//     phone again gives the same text and key.
//  3. The Pakistani rules (the "03" mobiles, the dashed CNIC) apply only in PK mode: the stored
//     country code is "PK" with ASCII case ignored, read afresh on every call.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tdm::phone {

struct NormalizedPhone {
    std::string phone;       // what is stored and shown
    std::string phone_key;   // ASCII digits only: what phones are matched by
    bool is_mobile = false;  // a Pakistani mobile recognised in PK mode
};

// "PK" in any ASCII case, exactly two characters (the text is not trimmed).
bool is_pk_country(std::string_view country_code);

// The ASCII digits of the text in order; everything else is dropped.
std::string digits_only(std::string_view text);

// The non-mobile outcome: the words of the trimmed text joined with one space, keyed by `digits`.
NormalizedPhone phone_as_typed(std::string_view trimmed, std::string digits);
NormalizedPhone normalize_phone(std::string_view text, bool pk);
// Trims; more than 40 characters is "errors.tooLong"; else the stored phone text.
Result<std::string> clean_phone_field(std::string_view text, bool pk);

// In PK mode 13 digits become "35202-1234567-1"; any other text is kept trimmed as typed.
std::string format_cnic(std::string_view text, bool pk);

}  // namespace tdm::phone
