// Vehicle registration numbers: the canonical text a plate is stored and shown in, and the key
// vehicles are matched and kept unique by. Used by the vehicle records, the customer search, the
// invoice and job-card lists, the due list and the customer import.
//
// Invariants:
//  1. The key holds only A-Z and 0-9: "lea 1234", "LEA-1234" and "lea1234" share "LEA1234".
//  2. The key of a canonical text is the key of every spelling that produced it.
#pragma once

#include <string>
#include <string_view>

namespace tdm::plate {

struct RegNo {
    std::string reg_no;       // "LEA-1234": upper case, "-" between the parts
    std::string vehicle_key;  // "LEA1234": the letters and digits of reg_no
};

// Never fails; a text without ASCII letters or digits gives "" for both.
RegNo normalize_reg_no(std::string_view text);

}  // namespace tdm::plate
