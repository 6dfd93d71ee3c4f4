// The system calls behind the program's own file writes (a staged export, a branch file, the
// restore marker, the sync and rename of a backup copy, the program's own folders): open, write,
// sync, close, rename (replacing or not), remove and make a folder. The program uses the system's own (whose open, in
// the checked builds, stops on a live shop file: util/live_shop_file.h); a test may put
// a disk of its own in their place, one that loses at a power cut whatever was not synced (a new
// name, a rename or a removal too, until its folder is synced). Every call answers as the system
// call does: -1 with errno set on failure.
//
// Invariants: the calls in place are swapped only while no file write runs (a test, between its
// runs); a folder is synced by opening it with O_DIRECTORY and syncing that descriptor.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tdm::files {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t write(int fd, const void* bytes, std::size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    // As rename, but fails with EEXIST where anything has the name `to` already.
    virtual int rename_no_replace(const char* from, const char* to) = 0;
    virtual int remove(const char* path) = 0;
    virtual int make_folder(const char* path, mode_t mode) = 0;
};

// The calls in place: the system's unless a test put its own there.
FileCalls& file_calls();

// Puts `calls` in place of the system's; nullptr puts the system's back. For tests.
void use_file_calls(FileCalls* calls);

}  // namespace tdm::files
