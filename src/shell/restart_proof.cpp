/*
 * Ties a one-time token to the current process id through a small private file. The leaving side
 * writes the file and returns the token; the taking side opens it, checks what kind of file it is,
 * then the process id, and last the token. Both must be given the same folder, and the reader
 * parses exactly the layout that proof_text writes.
 */
#include "shell/restart_proof.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "util/ulid.h"

namespace tdm::shell {

namespace {

constexpr const char* kProofFile = "restart-proof";
// Written as 64 hex digits. With a ten-digit process id and the space the text is 75 bytes, within
// the 128 that take_restart_proof reads; a longer token must still fit there.
constexpr std::size_t kTokenBytes = 32;

std::string random_token() {
    unsigned char raw[kTokenBytes];
    secure_random(raw, sizeof raw);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : raw) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 0x0F]);
    }
    return token;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a guess was right. Only a wrong length returns early.
bool equal_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The proof's text: "<process id> <token>".
std::string proof_text(pid_t pid, const std::string& token) { return std::to_string(pid) + " " + token; }

}  // namespace

std::string leave_restart_proof(const std::filesystem::path& folder) {
    const auto path = folder / kProofFile;
    std::error_code ec;
    // O_EXCL below fails on a name that exists, so a leftover proof has to go first. An error here
    // needs no check: the open then fails and the answer is empty.
    std::filesystem::remove(path, ec);
    // Made afresh and private: a file that someone else made there is never the one read.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    const std::string token = random_token();
    const std::string text = proof_text(getpid(), token);
    // A short write counts as a failure too, and the partial file is removed.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
        std::filesystem::remove(path, ec);
        return {};
    }
    return token;
}

bool take_restart_proof(const std::filesystem::path& folder, std::string_view token) {
    // Without this, a file holding only "<process id> " would match an empty token.
    if (token.empty()) return false;
    const auto path = folder / kProofFile;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char buffer[128];
    ssize_t n = -1;
    // Checked on the open descriptor rather than the path, so the file examined is the one read.
    // Any group or other permission bit refuses it: 0600 passes, 0640 does not.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) {
        n = read(fd, buffer, sizeof buffer);
    }
    close(fd);
    if (n <= 0) return false;
    const std::string_view text(buffer, static_cast<size_t>(n));
    pid_t pid = 0;
    // For "4242 ab12" the parse stops at index 4, the space, and the token starts at index 5.
    const auto [space, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // Another process's proof (a restart under way beside this launch) is left to it.
    if (error != std::errc() || pid != getpid() || space == text.data() + text.size() || *space != ' ') return false;
    // Removed before the token is compared, so a wrong token uses the proof up as well.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return equal_constant_time(text.substr(static_cast<size_t>(space + 1 - text.data())), token);
}

}  // namespace tdm::shell
