#include "shell/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tdm::shell {

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kMaxHead = 16 * 1024;
// The largest argument the page sends is an image of at most 512 KiB, as base64 inside JSON.
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;
constexpr auto kRequestTime = 10s;
constexpr auto kAnswerTime = 10s;
constexpr auto kIdleTime = 30s;
// After an answer that ends the connection, what the client still sends (the body of a refused
// request) is read and dropped for a moment: closing with unread bytes would reset the
// connection, and the client could lose the answer.
constexpr auto kLingerTime = 2s;
constexpr std::size_t kMaxConnections = 128;
constexpr int kWorkers = 4;

void wake(int fd) {
    std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
}

}  // namespace

// One run of serve(): the connections, the server thread's work on them, and the workers.
class HttpServer::Loop {
public:
    explicit Loop(HttpServer& server) : server_(server) {
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
    }

    ~Loop() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        jobs_ready_.notify_all();
        for (auto& worker : workers_) worker.join();
        for (auto& [id, c] : connections_) close(c.fd);
    }

    void run() {
        while (!server_.stopping_) turn();
        // Closing: every request begun gets its answer (or the closing refusal) and every answer is
        // sent before serving ends; a connection waiting for its next request is then closed.
        draining_ = true;
        while (std::any_of(connections_.begin(), connections_.end(),
                           [](const auto& entry) { return entry.second.phase != Phase::idle; })) {
            turn();
        }
    }

private:
    enum class Phase {
        idle,       // waiting for a request's first byte
        reading,    // the request has begun to arrive
        answering,  // a worker has the request
        sending,    // the answer is on its way out
        lingering,  // the answer ended the connection; what still comes in is dropped
    };

    struct Connection {
        std::uint64_t id;
        int fd;
        Phase phase = Phase::idle;
        SteadyClock::time_point deadline{};       // of the phase; none while answering
        SteadyClock::time_point waiting_since{};  // for the request being read
        std::string in{};
        std::optional<HttpRequest> request{};  // its head has been read and admitted; its body awaited
        bool keep_alive = true;                // of the request being answered
        std::string out{};
        std::size_t sent = 0;
        bool close_after = false;
        bool stops_server = false;  // it carries the server's last answer
        // Some of its request was read after stop() had begun: it is refused, not run.
        bool read_after_stop = false;
    };

    struct Job {
        std::uint64_t id;
        HttpRequest request;
    };

    struct Answer {
        std::uint64_t id;
        HttpResponse response;
    };

    void turn() {
        std::vector<pollfd> fds{{server_.listen_fd_, POLLIN, 0}, {server_.wake_fd_, POLLIN, 0}};
        std::vector<std::uint64_t> ids;
        auto next_deadline = SteadyClock::time_point::max();
        for (const auto& [id, c] : connections_) {
            short events = c.phase == Phase::sending ? POLLOUT : c.phase == Phase::answering ? 0 : POLLIN;
            fds.push_back({c.fd, events, 0});
            ids.push_back(id);
            if (c.phase != Phase::answering) next_deadline = std::min(next_deadline, c.deadline);
        }
        int timeout = -1;
        if (next_deadline != SteadyClock::time_point::max()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - SteadyClock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) return;  // interrupted: the next turn polls again
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (fds[i + 2].revents) on_event(ids[i], fds[i + 2].revents);
        }
        if (fds[1].revents & POLLIN) take_answers();
        drop_expired();
        if (fds[0].revents & POLLIN) accept_all();
    }

    void on_event(std::uint64_t id, short revents) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        Connection& c = it->second;
        if (revents & (POLLERR | POLLNVAL)) return drop(c);
        switch (c.phase) {
            case Phase::idle:
            case Phase::reading: return receive(c);
            case Phase::sending: return send_out(c);
            case Phase::lingering: return discard(c);
            case Phase::answering:
                if (revents & POLLHUP) drop(c);  // the client has gone: its answer is dropped
                return;
        }
    }

    void receive(Connection& c) {
        // Read before the bytes: what the kernel held before stop() began is still served.
        const bool stopped = server_.stopping_;
        char chunk[65536];
        ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return drop(c);
        c.read_after_stop = c.read_after_stop || stopped;
        if (c.phase == Phase::idle) {
            c.phase = Phase::reading;
            c.deadline = SteadyClock::now() + kRequestTime;
        }
        c.in.append(chunk, static_cast<std::size_t>(n));
        advance(c);
    }

    // Takes the request in `c.in` as far as it has arrived: its head is judged as soon as it is
    // whole, before any of the body is read; the whole request goes to a worker.
    void advance(Connection& c) {
        if (!c.request) {
            std::size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos ? c.in.size() > kMaxHead : end > kMaxHead) return reply(c, refusal(431));
            if (end == std::string::npos) return;
            ParsedHead head = parse_request_head(std::string_view(c.in).substr(0, end));
            if (head.refusal) return reply(c, refusal(head.refusal));
            if (auto refused = server_.handler_.admit(head.request)) {
                refused->close = true;
                return reply(c, std::move(*refused));
            }
            if (head.request.content_length > kMaxBody) return reply(c, refusal(413));
            c.in.erase(0, end + 4);
            c.request = std::move(head.request);
        }
        const std::size_t length = c.request->content_length;
        if (c.in.size() < length) return;
        if (c.in.size() == length) {
            c.request->body = std::move(c.in);
            c.in.clear();
        } else {
            c.request->body = c.in.substr(0, length);
            c.in.erase(0, length);
        }
        if (c.read_after_stop) {
            HttpResponse closing = server_.handler_.closing ? server_.handler_.closing(*c.request) : refusal(503);
            closing.close = true;
            c.request.reset();
            return reply(c, std::move(closing));
        }
        c.phase = Phase::answering;
        c.keep_alive = c.request->keep_alive;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({c.id, std::move(*c.request)});
        }
        c.request.reset();
        jobs_ready_.notify_one();
    }

    void reply(Connection& c, HttpResponse response) {
        c.close_after = response.close || response.last;
        c.stops_server = response.last;
        c.out = serialize_response(response);
        c.sent = 0;
        c.phase = Phase::sending;
        c.deadline = SteadyClock::now() + kAnswerTime;
        send_out(c);
    }

    void send_out(Connection& c) {
        while (c.sent < c.out.size()) {
            ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            if (n <= 0) return drop(c);
            c.sent += static_cast<std::size_t>(n);
        }
        c.out = {};
        if (c.stops_server) server_.stopping_ = true;
        auto now = SteadyClock::now();
        if (c.close_after || draining_) {
            shutdown(c.fd, SHUT_WR);
            c.in = {};
            c.phase = Phase::lingering;
            c.deadline = now + kLingerTime;
            return;
        }
        c.phase = Phase::idle;
        c.deadline = now + kIdleTime;
        c.waiting_since = now;
        if (c.in.empty()) return;
        c.phase = Phase::reading;  // the client sent its next request before this answer
        c.deadline = now + kRequestTime;
        advance(c);
    }

    void discard(Connection& c) {
        char chunk[65536];
        ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) drop(c);
    }

    void take_answers() {
        std::uint64_t count;
        (void)!read(server_.wake_fd_, &count, sizeof count);
        std::deque<Answer> ready;
        {
            std::lock_guard lock(mutex_);
            ready.swap(answers_);
        }
        for (auto& answer : ready) {
            auto it = connections_.find(answer.id);
            if (it == connections_.end()) continue;
            answer.response.close = answer.response.close || !it->second.keep_alive || draining_;
            reply(it->second, std::move(answer.response));
        }
    }

    void drop_expired() {
        auto now = SteadyClock::now();
        std::vector<std::uint64_t> expired;
        for (const auto& [id, c] : connections_) {
            if (c.phase != Phase::answering && c.deadline <= now) expired.push_back(id);
        }
        for (auto id : expired) drop(connections_.at(id));
    }

    void accept_all() {
        while (true) {
            int fd = accept4(server_.listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;  // none left, or none to be had now: the next turn tries again
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            if (connections_.size() >= kMaxConnections && !push_out_longest_waiting()) {
                close(fd);
                continue;
            }
            auto now = SteadyClock::now();
            std::uint64_t id = next_id_++;
            Connection c{id, fd};
            c.deadline = now + kIdleTime;
            c.waiting_since = now;
            connections_.emplace(id, std::move(c));
        }
    }

    // Closes the connection that has waited longest for its request; false when every one is
    // being answered.
    bool push_out_longest_waiting() {
        Connection* longest = nullptr;
        for (auto& [id, c] : connections_) {
            bool waiting = c.phase == Phase::idle || c.phase == Phase::reading;
            if (waiting && (!longest || c.waiting_since < longest->waiting_since)) longest = &c;
        }
        if (!longest) return false;
        drop(*longest);
        return true;
    }

    void drop(Connection& c) {
        // A last answer that cannot be delivered still ends the serving.
        if (c.stops_server) server_.stopping_ = true;
        close(c.fd);
        connections_.erase(c.id);
    }

    void work() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                jobs_ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
                if (closing_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            HttpResponse response;
            try {
                response = server_.handler_.answer(job.request);
            } catch (...) {
                response = refusal(500);
            }
            auto after = std::move(response.after_handed_over);
            {
                std::lock_guard lock(mutex_);
                answers_.push_back({job.id, std::move(response)});
            }
            wake(server_.wake_fd_);
            if (after) {
                try {
                    after();
                } catch (...) {
                    // The answer has gone; nothing is left to tell.
                }
            }
        }
    }

    HttpServer& server_;
    std::map<std::uint64_t, Connection> connections_;  // the server thread's alone
    std::uint64_t next_id_ = 1;
    bool draining_ = false;  // the server thread's: stop() has begun, and serving ends once all is sent

    std::mutex mutex_;  // guards the three below
    std::condition_variable jobs_ready_;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
    bool closing_ = false;
    std::vector<std::thread> workers_;  // last: they start once the members above exist
};

std::unique_ptr<HttpServer> HttpServer::listen(int port, HttpHandler handler) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int wake_fd = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<HttpServer>(new HttpServer(fd, wake_fd, ntohs(address.sin_port), std::move(handler)));
}

std::unique_ptr<HttpServer> HttpServer::adopt(int listen_fd, HttpHandler handler) {
    int listening = 0;
    socklen_t length = sizeof listening;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int wake_fd = -1;
    const bool usable = getsockopt(listen_fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening &&
                        getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
                        address.sin_family == AF_INET && address.sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
                        fcntl(listen_fd, F_SETFD, FD_CLOEXEC) == 0 &&
                        fcntl(listen_fd, F_SETFL, fcntl(listen_fd, F_GETFL) | O_NONBLOCK) == 0 &&
                        (wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) >= 0;
    if (!usable) {
        close(listen_fd);
        return nullptr;
    }
    return std::unique_ptr<HttpServer>(new HttpServer(listen_fd, wake_fd, ntohs(address.sin_port), std::move(handler)));
}

HttpServer::HttpServer(int listen_fd, int wake_fd, int port, HttpHandler handler)
    : listen_fd_(listen_fd), wake_fd_(wake_fd), port_(port), handler_(std::move(handler)) {}

HttpServer::~HttpServer() {
    close(listen_fd_);
    close(wake_fd_);
}

void HttpServer::serve() {
    Loop loop(*this);
    loop.run();
}

void HttpServer::stop() {
    stopping_ = true;
    wake(wake_fd_);
}

int HttpServer::inheritable_listener() const { return dup(listen_fd_); }

}  // namespace tdm::shell
