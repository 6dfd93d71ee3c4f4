// Feeds every kept fuzz input through its target's entry function, in the ordinary build, so an
// input that once found a fault (or reached deep into a reader) keeps being checked. A target
// aborts on a broken check, which fails this test with the input's name printed first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace tdm::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    void (*entry)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"json_args", json_args},       {"csv_import", csv_import}, {"transfer_file", transfer_file},
    {"backup_check", backup_check}, {"http_head", http_head},
};

std::vector<fs::path> corpus_files(const char* target) {
    const fs::path dir = fs::path(TDM_SOURCE_DIR) / ".." / "tests" / "fuzz" / "corpus" / target;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpusReplay, EveryKeptInputPassesItsTarget) {
    for (const Target& target : kTargets) {
        auto files = corpus_files(target.name);
        EXPECT_FALSE(files.empty()) << "no corpus for " << target.name;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s <- %s\n", target.name, file.filename().c_str());
            target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

}  // namespace
}  // namespace tdm::fuzz
