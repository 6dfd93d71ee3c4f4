// The files the program writes with plain system calls, on the same test disk as the database
// (power_cut_vfs.h): the backup copy and its write layer, the branch file and every staged export,
// the restore marker, the record of unfinished writes and the folders the program makes. The test
// executable defines open, write, fsync, rename, unlink, mkdir and their kin; each passes its call
// to the C library and, for a path under the watched folder, keeps the record a power cut needs:
//  - per file, its content as of its last sync and every write and truncation since;
//  - per folder, its entries as of its last sync and its entries now (a folder first touched is
//    taken as synced as it stands).
// The cut is the PowerCutDisk's: the operations count towards it, and once the power is gone every
// such call under the folder fails with EIO. `survivors` then writes the tree as the disk holds it:
// a folder holds the entries of its last sync only (a file made, renamed or removed since is as it
// was), and a file its synced content with each later write dropped, kept or torn at a sector.
//
// Files the database layer opens (power_cut_vfs.h marks them while it opens them) are left to it.
// Invariants: one PowerCutFiles at a time, alive only while its PowerCutDisk is; the record is
// behind one lock.
#pragma once

#include <filesystem>
#include <random>

namespace tdm::testing {

class PowerCutDisk;

class PowerCutFiles {
public:
    PowerCutFiles(PowerCutDisk& disk, const std::filesystem::path& watched);
    ~PowerCutFiles();
    PowerCutFiles(const PowerCutFiles&) = delete;
    PowerCutFiles& operator=(const PowerCutFiles&) = delete;

    // Writes the surviving tree of the watched folder into `to` (which must exist), leaving out
    // the database files of `database_folder` (the VFS writes those).
    void survivors(const std::filesystem::path& to, const std::filesystem::path& database_folder,
                   std::mt19937_64& rng) const;
};

// Set while the database layer opens a file, on that thread: such a file is not watched here.
void database_open_begins();
void database_open_ends();

}  // namespace tdm::testing
