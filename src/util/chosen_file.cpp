#include "util/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/live_shop_file.h"

namespace tdm::files {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

ChosenFile refused(ChosenFileRefusal why) { return ChosenFile{{}, why}; }

bool regular_below(const struct stat& info, std::uintmax_t limit, ChosenFileRefusal& why) {
    if (!S_ISREG(info.st_mode)) {
        why = ChosenFileRefusal::unusable;
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) >= limit) {
        why = ChosenFileRefusal::too_large;
        return false;
    }
    return true;
}

}  // namespace

ChosenFile read_chosen_file(const std::filesystem::path& path, std::uintmax_t limit) {
    ChosenFileRefusal why = ChosenFileRefusal::none;
    // Looked at before it is opened, so a device is not even opened; and again on the descriptor,
    // opened without waiting, for a path swapped in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return refused(ChosenFileRefusal::unusable);
    if (!regular_below(info, limit, why)) return refused(why);
    if (is_live_shop_file(path)) return refused(ChosenFileRefusal::unusable);
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) return refused(ChosenFileRefusal::unusable);
    if (!regular_below(info, limit, why)) return refused(why);

    ChosenFile chosen;
    chosen.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // Room for one byte more than the file held, to notice that it grew.
        if (filled == chosen.bytes.size()) chosen.bytes.resize(filled + 65536);
        const ssize_t n = ::read(file.fd, chosen.bytes.data() + filled, chosen.bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused(ChosenFileRefusal::read_failed);
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
        if (filled >= limit) return refused(ChosenFileRefusal::too_large);
    }
    chosen.bytes.resize(filled);
    return chosen;
}

}  // namespace tdm::files
