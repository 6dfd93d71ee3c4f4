// The text forms every export writes its numbers and dates in: no thousands separators, no
// currency sign, a "-" before a negative amount.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/report_table.h"

namespace tdm::exports {

// Whole rupees bare, anything else with exactly two decimals: 12300 -> "123", 12340 -> "123.40",
// -5 -> "-0.05".
std::string paisa_text(std::int64_t paisa);

// Whole units bare, anything else with up to three decimals, trailing zeros dropped:
// 1500 -> "1.5", 2000 -> "2", 1 -> "0.001", -250 -> "-0.25".
std::string milli_text(std::int64_t milli);

// A stored "YYYY-MM-DD..." date in the shop's date format ("DD-MM-YYYY", "DD/MM/YYYY",
// "MM/DD/YYYY" or "YYYY-MM-DD"; any other format text counts as "DD-MM-YYYY"). Whatever follows
// the date (a time of day) is dropped; a text that does not start with such a date comes back
// unchanged.
std::string regional_date_text(std::string_view date, std::string_view format);

// The text of one report cell: a value in the form of its column's kind (money, quantity,
// percent as "12.34%", any other kind as plain digits); else a date text in the shop's format;
// else the text; else "".
std::string export_cell_text(const report_table::Cell& cell, report_table::ColKind kind, std::string_view date_format);

}  // namespace tdm::exports
