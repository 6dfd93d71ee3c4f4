#include "util/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "util/private_files.h"

namespace tdm::log {

namespace {

// A file that is deleted and begun afresh instead of growing past its limit. Like everything the
// program writes, the folder and the file are private to the shop's own account.
class SizeCappedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit SizeCappedFileSink(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        (void)files::make_private_folder(path_.parent_path());
        auto size = std::filesystem::file_size(path_, ec);
        if (!ec && size >= kMaxFileBytes) std::filesystem::remove(path_, ec);
        open();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        if (size_ > 0 && size_ + line.size() > kMaxFileBytes) {
            file_.close();
            std::error_code ec;
            std::filesystem::remove(path_, ec);
            open();
        }
        file_.write(line.data(), static_cast<std::streamsize>(line.size()));
        file_.flush();
        size_ += line.size();
    }
    void flush_() override { file_.flush(); }

private:
    void open() {
        (void)files::make_private_file(path_);
        file_.open(path_, std::ios::binary | std::ios::app);
        std::error_code ec;
        auto size = std::filesystem::file_size(path_, ec);
        size_ = ec ? 0 : size;
    }

    std::filesystem::path path_;
    std::ofstream file_;
    std::uintmax_t size_ = 0;
};

// Standard output until a write to it fails (the launcher or pipe that read it has gone): from then
// on the lines go to the file alone, and the program goes on.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (ended_) return;
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        ended_ = std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0;
    }
    void flush_() override {
        if (!ended_) ended_ = std::fflush(stdout) != 0;
    }

private:
    bool ended_ = false;
};

std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;
std::filesystem::path g_folder;

std::shared_ptr<spdlog::logger> logger() {
    std::lock_guard lock(g_mutex);
    if (!g_logger) {
        g_logger = std::make_shared<spdlog::logger>("tdm");
        g_logger->set_level(spdlog::level::info);
    }
    return g_logger;
}

void write(spdlog::level::level_enum level, std::string_view word, std::string_view target, std::string_view message) {
    auto l = logger();
    if (!l->should_log(level)) return;
    std::string line;
    line.reserve(target.size() + word.size() + message.size() + 6);
    line.append("[").append(target).append("][").append(word).append("] ").append(message);
    l->log(level, "{}", line);
}

}  // namespace

void init(const std::filesystem::path& log_dir, bool console) {
    std::vector<spdlog::sink_ptr> sinks;
    if (console) sinks.push_back(std::make_shared<ConsoleSink>());
    if (!log_dir.empty()) sinks.push_back(std::make_shared<SizeCappedFileSink>(log_dir / kFileName));
    auto l = std::make_shared<spdlog::logger>("tdm", sinks.begin(), sinks.end());
    l->set_level(spdlog::level::info);
    l->set_pattern("[%Y-%m-%d][%H:%M:%S]%v", spdlog::pattern_time_type::utc);
    l->flush_on(spdlog::level::info);
    std::lock_guard lock(g_mutex);
    g_logger = std::move(l);
    g_folder = log_dir;
}

std::filesystem::path folder() {
    std::lock_guard lock(g_mutex);
    return g_folder;
}

void error(std::string_view target, std::string_view message) { write(spdlog::level::err, "ERROR", target, message); }
void warn(std::string_view target, std::string_view message) { write(spdlog::level::warn, "WARN", target, message); }
void info(std::string_view target, std::string_view message) { write(spdlog::level::info, "INFO", target, message); }
void debug(std::string_view target, std::string_view message) { write(spdlog::level::debug, "DEBUG", target, message); }

}  // namespace tdm::log
