// The intake checklist as the card stores it: a JSON array of {"name", "state"} objects written
// without spaces, in the order typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/repo/jobcards/jobcards.h"

namespace tdm::jobcards {

// "[]" for an empty checklist.
std::string checklist_text(const std::vector<repo::CheckItem>& items);
// Text that is not an array of such objects (the column default "{}" among them) reads as an
// empty checklist; other keys are ignored and states are kept as stored.
std::vector<repo::CheckItem> read_checklist(std::string_view text);

}  // namespace tdm::jobcards
