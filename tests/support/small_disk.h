// A disk of its own for a test: a tmpfs of a given size mounted over a folder, which the test can
// fill or turn read-only, as a real disk does to the program. Root and a system that allows the
// mount are needed; elsewhere mounted() is false and why() says why, for GTEST_SKIP.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace tdm::testing {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
        std::filesystem::create_directories(at);
        if (::geteuid() != 0) {
            why_ = "mounting a small disk needs root";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("this machine does not allow mounting a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Writes one file until the disk has no room left.
    void fill() const {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        std::ofstream last(at_ / "filler-tail", std::ios::binary);
        while (last.put('f')) last.flush();
    }

    // Turns the disk read-only, for root too (no file on it may be open for writing). False with
    // the reason in why() when the system refuses.
    bool make_read_only() {
        if (::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
        why_ = std::string("cannot remount the small disk read-only: ") + std::strerror(errno);
        return false;
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace tdm::testing
