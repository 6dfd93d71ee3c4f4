// The fuzz targets' entry functions. Each feeds one input to one of the program's readers of
// outside bytes and aborts when the reader misbehaves: an exception, an "internal" kind of error
// where a validation refusal belongs, or an answer that breaks the reader's stated contract. The
// libFuzzer build calls them from libfuzzer_main.cc; the replay test calls them on the kept corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tdm::fuzz {

// Strict JSON text, then the argument decoding of a few commands with rich inputs.
void json_args(const std::uint8_t* data, std::size_t size);
// The product and customer CSV import reader.
void csv_import(const std::uint8_t* data, std::size_t size);
// The branch stock-transfer file reader.
void transfer_file(const std::uint8_t* data, std::size_t size);
// The check a backup file passes before restore, on the bytes written to a file of their own.
void backup_check(const std::uint8_t* data, std::size_t size);
// Browser mode's HTTP request head parser.
void http_head(const std::uint8_t* data, std::size_t size);

}  // namespace tdm::fuzz
