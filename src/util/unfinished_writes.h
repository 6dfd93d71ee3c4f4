// The record of the temporary files the program is writing at this moment, kept in a small file
// of the data folder so that a start after a kill or a power cut can remove exactly the leftovers
// of the program's own writes, wherever they were made (a folder the user chose included), and
// nothing else.
//
//   UnfinishedWrite recorded(temporary);   // recorded before the temporary file is made
//   ... write, sync, rename ...            // the record is dropped with `recorded`
//
// Invariants:
//  1. A path is on record from before its file is made until after it is renamed or removed.
//  2. The record is a list of lines, each one path and a line break, appended with one write; a
//     line cut short by a kill has no line break and is never read back.
//  3. When no write is unfinished the record is emptied, so it stays a few lines long.
// Nothing is recorded until keep_unfinished_writes_in() names the record (the start does); a
// failure to record is ignored, as the write itself does not depend on it.
#pragma once

#include <filesystem>
#include <vector>

namespace tdm::files {

// Names the record file for every later write of this process.
void keep_unfinished_writes_in(const std::filesystem::path& record);

// The paths on record in `record` (complete lines only); empty when there is no record.
std::vector<std::filesystem::path> recorded_unfinished_writes(const std::filesystem::path& record);

// Empties `record`.
void clear_unfinished_writes(const std::filesystem::path& record);

class UnfinishedWrite {
public:
    explicit UnfinishedWrite(const std::filesystem::path& temporary);
    UnfinishedWrite(UnfinishedWrite&& other) noexcept;
    UnfinishedWrite(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(UnfinishedWrite&&) = delete;
    ~UnfinishedWrite();

private:
    std::filesystem::path record_;  // empty when nothing was recorded, or moved from
};

}  // namespace tdm::files
