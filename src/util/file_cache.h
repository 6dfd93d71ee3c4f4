// Bringing a file into the system's file cache while it is read page by page.
#pragma once

namespace tdm::files {

// Reads the parts of the file not yet in the system's file cache, in large reads over a few parts
// of the file side by side. A check that visits the pages of a database in tree order cannot be
// read ahead by the system: on a file not yet cached (the first start after a reboot) it waits for
// one small read after another, while large reads run at the disk's speed. Parts already cached
// (the program closed and opened again) are not read again. Nothing is reported: a part that
// cannot be read is left to the reads of the check. The file is read through `fd`, which stays open:
// a descriptor of the shop's database is the one kept beside its connection
// (util/live_shop_file.h), since closing any other would drop the connection's lock. A negative
// `fd` reads nothing.
void read_into_file_cache(int fd);

}  // namespace tdm::files
