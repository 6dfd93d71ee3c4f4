// Who books one stock command's rows and when: every movement, serial and audit entry of the
// command carries the same user, instant and business date.
#pragma once

#include <cstdint>
#include <string>

namespace tdm::stock {

struct Booking {
    std::int64_t user_id = 0;
    std::string at;             // the command's instant text
    std::string business_date;  // "YYYY-MM-DD"
};

}  // namespace tdm::stock
