// The sums of a group of invoice lines: quantity in milli-units, sales and cost in paisa.
#pragma once

#include <cstdint>

namespace tdm::repo {

struct LineSums {
    std::int64_t qty = 0;
    std::int64_t sales = 0;
    std::int64_t cost = 0;
};

}  // namespace tdm::repo
