// The document numbers' sequences as a file holds them. Each numbered document stores its sequence
// (`seq`) beside the number printed from it, and the next number is taken above the largest
// sequence and the kind's counter (app_meta), so a sequence or counter that lies can end the shop's
// numbering at once (a sequence of the largest integer) or number documents far from their
// neighbours. A file passes only when:
//  1. every stored sequence is at least 1 and at most kLargestSequence, the widest the number
//     pattern pads a sequence to (12 digits); no shop reaches it;
//  2. every document's number holds its sequence's digits, as every pattern the program fills
//     writes them (zero-padded or not, wherever the pattern puts them);
//  3. every counter that reads as a number (as the numbering service reads it) is at most
//     kLargestSequence.
// Tables of older schema versions without a sequence column, and older rows without a sequence,
// pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::db {

inline constexpr std::int64_t kLargestSequence = 999'999'999'999;

// The first fault, in words for the log ("invoices: sequence 9223372036854775807 is not in its
// number INV-2610-00003"), or nothing for sound numbering.
// REQUIRES: connection locked.
Result<std::optional<std::string>> sequence_number_fault(Db& db);

}  // namespace tdm::db
