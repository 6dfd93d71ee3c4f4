// The branch stock-transfer file: the document one shop writes when it sends goods to another
// installation and the other reads to book them in. The two shops share nothing but this file.
//
// Invariants:
//  1. The checksum is SHA-256 over the canonical text of the values (compact JSON, members in
//     declared order, the checksum member present and empty), so re-indenting, reordering members
//     or re-spelling escapes keeps a file valid, and any change of a value breaks it.
//  2. read_transfer_file trusts nothing it has not checked: a byte-order mark, a member given twice,
//     a missing member, a value of the wrong type, a number that is not a whole signed 64-bit
//     integer, trailing content, a foreign format tag or a wrong checksum all refuse the file.
//  3. The exporting command writes the file whole, synced and under its final name before its
//     transaction commits, and removes it when the commit fails (commands/transfers.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"

namespace tdm::stock {

inline constexpr std::string_view kTransferFormat = "tdm-transfer/1";

// A transfer file must be smaller than this (64 MiB): it is read whole into memory. A line as the
// writer prints it takes about 300 bytes, so 100,000 lines with long names still fit.
inline constexpr std::uintmax_t kLargestTransferBytes = 67'108'864;

// One line of goods in the file, its members in the order the checksum covers them.
struct FileLine {
    std::string code;     // the product's code at the sender; may be empty
    std::string barcode;  // the variant's barcode at the sender; may be empty
    std::string name;     // shown only
    std::int64_t qtyMilli = 0;
    std::int64_t unitCostPaisa = 0;
    std::string batchNo;  // "" when the goods carry no batch
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    std::vector<std::string> serials;
};
TDM_DOCS(FileLine, "One line in a branch transfer file. Products are matched by code, then barcode.")
TDM_RECORD(FileLine, code, barcode, name, qtyMilli, unitCostPaisa, batchNo, mfgDate, expiryDate, serials)

struct TransferFile {
    std::string format;
    std::string fileId;
    std::string fromShop;
    std::string toBranch;
    std::string transferNo;
    std::string businessDate;
    std::vector<FileLine> lines;
    std::string notes;
    std::string checksum;  // 64 lower-case hexadecimal digits
};
TDM_RECORD(TransferFile, format, fileId, fromShop, toBranch, transferNo, businessDate, lines, notes, checksum)

// The compact text the checksum is computed over (the record's own checksum left out).
std::string canonical_text(const TransferFile& file);
// SHA-256 of the canonical text, as 64 lower-case hexadecimal digits. Throws std::runtime_error
// when the digest cannot be made, never answering an empty text.
std::string transfer_checksum(const TransferFile& file);
// The bytes the writer puts in the file: two-space indent, no trailing newline, no byte-order mark.
std::string printed_text(const TransferFile& file);

// Parses and checks a file's bytes: "errors.transferFile" for anything that is not a transfer file
// of this format, "errors.transferChecksum" when its values were changed after export.
Result<TransferFile> parse_transfer_file(std::string_view bytes);
// Reads the whole file at `path`, a regular file (links followed) under kLargestTransferBytes
// ("errors.transferFile" otherwise, a FIFO or device refused without waiting on it), then
// parse_transfer_file, then "errors.transferFile" for a value
// the same field typed on a form would not take: an id or transfer number empty, a date that is no
// calendar date, a quantity below one milli-unit or above money::kLargestLineQtyMilli, a unit cost
// below 0 or above money::kLargestEntryPaisa, a text holding a NUL or longer than its form field.
// The preview and the import both read through here, so a file the import would refuse for its
// values is never previewed. Touches no database.
Result<TransferFile> read_transfer_file(const std::string& path);

}  // namespace tdm::stock
