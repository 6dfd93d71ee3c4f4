// Browser mode's server against careless and hostile clients on the same computer, over raw
// sockets: clients that trickle their request, bodies sent without the launch cookie, the headers
// every answer carries, malformed requests, one connection kept alive for many calls, and work that
// follows an answer without delaying it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/browser_restart.h"
#include "shell/browser_server.h"
#include "shell/http_server.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Speaks HTTP to a live server as hand-written bytes, so that a test controls exactly what is
// sent, when, and what is left out. Socket sends the text and cuts the returned stream into Answer
// values, keeping surplus bytes for the next one. The fixture serves on a second thread, takes the
// launch address apart for the request builders, and stops and joins that thread at the end. Its
// launch code works once, so a test takes the cookie a single time and reuses it. The last tests
// go below or beside the fixture: a handover read from a pipe, a second server with a hook, and a
// bare HttpServer.
struct Answer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;

    // Expects the name in lower case, as answer() stores it. The first match wins, and a missing
    // header gives the same empty string as an empty one, which the tests use to check that a
    // header is absent.
    std::string header(const std::string& name) const {
        for (const auto& [n, v] : headers) {
            if (n == name) return v;
        }
        return {};
    }
};

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the step through unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One client connection to the server; closed with the object.
class Socket {
public:
    // connect() succeeds as soon as the kernel has queued the connection, before the server
    // accepts it; the restart test relies on that. The check is an EXPECT because googletest's
    // ASSERT macros cannot be used in a constructor.
    explicit Socket(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~Socket() { close(fd_); }
    // A copy would close the same descriptor a second time, so lists of clients hold pointers
    // instead.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // False once the server has closed the connection.
    bool send_text(std::string_view text) {
        while (!text.empty()) {
            // send() may take only part of the text, so the loop goes on with the rest. Without
            // MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
            // end the whole test program.
            ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next answer; nothing when none came within `wait` or the server closed first.
    std::optional<Answer> answer(std::chrono::milliseconds wait = 30'000ms) {
        // One deadline covers head and body together, so an answer that arrives in pieces gets no
        // extra time.
        auto deadline = SteadyClock::now() + wait;
        size_t head_end;
        // The buffer is searched before the socket is read, because the previous read may already
        // have brought this answer along.
        while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!receive(deadline)) return std::nullopt;
        }
        Answer answer;
        std::string head = buffer_.substr(0, head_end);
        // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
        answer.status = std::stoi(head.substr(9, 3));
        size_t line = head.find("\r\n");
        // Here `line` is the position of the line break before the next field. The last field has
        // no break after it, since the head was cut at the blank line; npos then means "take the
        // rest" and ends the loop.
        while (line != std::string::npos) {
            size_t start = line + 2;
            line = head.find("\r\n", start);
            std::string field = head.substr(start, line == std::string::npos ? std::string::npos : line - start);
            size_t colon = field.find(':');
            // For "Content-Length: 4" the colon is at 14 and the value starts at 16. A field with
            // nothing but spaces after the colon gives npos and is stored as an empty value.
            size_t value = field.find_first_not_of(' ', colon + 1);
            answer.headers.emplace_back(lower(field.substr(0, colon)),
                                        value == std::string::npos ? "" : field.substr(value));
        }
        std::string length_text = answer.header("content-length");
        size_t length = length_text.empty() ? 0 : std::stoul(length_text);
        // The 4 is the blank line's "\r\n\r\n". For "HTTP/1.1 200 OK" with the single field
        // "Content-Length: 4", head_end is 34, the body starts at 38 and 42 bytes are needed.
        // Without a length the body counts as empty.
        while (buffer_.size() < head_end + 4 + length) {
            if (!receive(deadline)) return std::nullopt;
        }
        answer.body = buffer_.substr(head_end + 4, length);
        // Only this answer is removed; bytes of a following one stay for the next call. A call
        // that ran out of time earlier removed nothing, so a later call starts again at the same
        // head.
        buffer_.erase(0, head_end + 4 + length);
        return answer;
    }

    // True when the server closed the connection within `wait`.
    bool closed_within(std::chrono::milliseconds wait) {
        // Whatever still arrives is thrown away, including an answer sent just before the close,
        // so read the answer first if the test needs it.
        auto deadline = SteadyClock::now() + wait;
        while (receive(deadline)) buffer_.clear();
        return closed_;
    }

private:
    // Appends what arrives before `deadline`; false at the deadline or at the end of the stream.
    bool receive(SteadyClock::time_point deadline) {
        // Rounding up keeps a remainder such as 0.4 ms from becoming 0 and ending the wait early.
        // The test for `left <= 0ms` must come before poll(), which takes a negative timeout as
        // "wait forever".
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd p{fd_, POLLIN, 0};
        if (closed_ || left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[65536];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        // Zero is the orderly end of the stream and a negative result an error such as a reset;
        // both count as closed, and that stays so for all later calls.
        closed_ = n <= 0;
        if (closed_) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd_;
    std::string buffer_;
    bool closed_ = false;
};

// The most memory this process has held, in KiB.
long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads like "VmHWM:   12345 kB": the label takes six characters, and stol skips
        // the blanks before the number and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

class BrowserServerTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        // The options are read here, so a derived fixture has to set them before it calls this
        // SetUp.
        server = shell::BrowserServer::listen(*state, options);
        ASSERT_TRUE(server);
        serving = std::thread([this] {
            server->serve();
            // Set only after serve() has returned, which lets a test tell a server that ended by
            // itself from one that is still serving.
            served_out = true;
        });
        const std::string& launch = server->launch_address();
        size_t path = launch.find('/', std::string("http://").size());
        origin = launch.substr(0, path);
        launch_path = launch.substr(path);
        host = origin.substr(std::string("http://").size());
        port = std::stoi(host.substr(host.find(':') + 1));
    }

    void TearDown() override {
        if (server) {
            server->stop();
            serving.join();
            // The server was built on the shop's state, so it goes before ShopFixture takes the
            // shop down.
            server.reset();
        }
        ShopFixture::TearDown();
    }

    // The launch cookie ("tdm_token=..."), in exchange for the one-time code.
    std::string take_cookie() {
        // This spends the launch code: a second call in the same test would get 403 instead of the
        // redirect. Only the part before the first ';' is kept, because a Cookie header carries
        // the name and value without the attributes.
        Socket socket(port);
        socket.send_text("GET " + launch_path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        auto answer = socket.answer();
        EXPECT_TRUE(answer && answer->status == 302);
        if (!answer) return {};
        std::string cookie = answer->header("set-cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    // A command call as the page sends it, with the given extra header lines.
    std::string invoke_request(const std::string& name, const std::string& extra, const std::string& body = "{}") {
        // `extra` holds whole header lines, each with its own "\r\n", or nothing at all. A line
        // without its ending would run into Content-Length.
        return "POST /invoke/" + name + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
               "\r\nContent-Type: application/json\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    // A server to answer queued connections, on the thread of the fixture's server.
    void serve_instead(std::unique_ptr<shell::BrowserServer> next) {
        // The current server must already have ended serving by itself, or this join never
        // returns. The join also has to come first because replacing the server destroys the old
        // one, and assigning to a thread that is still joinable ends the program. TearDown later
        // stops the new server through the same two members.
        serving.join();
        server = std::move(next);
        serving = std::thread([this] { server->serve(); });
    }

    // True once serve() has ended by itself within `wait`.
    bool ends_serving_within(std::chrono::milliseconds wait) {
        for (auto end = SteadyClock::now() + wait; SteadyClock::now() < end; std::this_thread::sleep_for(10ms)) {
            if (served_out) return true;
        }
        return false;
    }

    shell::BrowserOptions options;
    std::unique_ptr<shell::BrowserServer> server;
    std::thread serving;
    // Written by the serving thread and polled by the test's thread, hence atomic.
    std::atomic<bool> served_out = false;
    std::string origin, host, launch_path;
    int port = 0;
};

TEST_F(BrowserServerTest, clients_that_trickle_their_request_leave_the_page_and_the_commands_answering) {
    std::string cookie = take_cookie();
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<Socket>(port));
        // The header line is left open, so the server cannot take the request as complete however
        // many bytes follow.
        slow.back()->send_text("GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Slow: ");
    }
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        while (!done) {
            for (auto& s : slow) s->send_text("a");
            // Each client gets one byte about every half second, in ten naps of 50 ms, so that the
            // thread notices `done` soon and the join does not drag.
            for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(50ms);
        }
    });

    // Both answers must come before the slow requests' 10 s cut-off: an answer that waited for it
    // would mean the trickling clients held the server.
    Socket page(port);
    page.send_text("GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    auto answer = page.answer(8000ms);
    EXPECT_TRUE(answer && answer->status == 200);

    Socket call(port);
    call.send_text(invoke_request("app_status", "Cookie: " + cookie + "\r\n"));
    answer = call.answer(8000ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body.rfind("{\"ok\":", 0), 0u) << answer->body;

    done = true;
    trickle.join();
}

TEST_F(BrowserServerTest, a_request_still_arriving_after_ten_seconds_is_cut_off) {
    Socket slow(port);
    slow.send_text("GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Slow: ");
    auto give_up = SteadyClock::now() + 20s;
    bool cut_off = false;
    while (!cut_off && SteadyClock::now() < give_up) {
        // A byte goes out about four times a second, so the client is never idle and only a limit
        // on the whole request can end it. Twenty seconds make some 80 bytes, far below the size
        // limit for a head. The close may show as a failed send or as the end of the stream;
        // closed_within also sets the pace of the loop.
        cut_off = !slow.send_text("a") || slow.closed_within(250ms);
    }
    EXPECT_TRUE(cut_off);
}

TEST_F(BrowserServerTest, a_body_is_refused_unread_without_the_cookie_its_host_or_its_origin) {
    std::string cookie = "Cookie: " + take_cookie() + "\r\n";
    struct Case {
        const char* what;
        std::string head;
    };
    // The announced 100 MiB is well over the 4 MiB a call may carry, which is answered with 413
    // elsewhere. Getting 403 here shows that the caller is judged before the length.
    std::string rest = "Content-Type: application/json\r\nContent-Length: 104857600\r\n\r\n";
    // Each case has exactly one thing wrong and the rest right, so a 403 points to that one check.
    std::vector<Case> cases = {
        {"no cookie", "POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin + "\r\n" + rest},
        {"a wrong cookie", "POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
                               "\r\nCookie: tdm_token=00\r\n" + rest},
        {"a foreign origin",
         "POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://evil.example\r\n" + cookie + rest},
        {"no origin", "POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\n" + cookie + rest},
        {"a foreign host",
         "POST /invoke/app_status HTTP/1.1\r\nHost: evil.example\r\nOrigin: " + origin + "\r\n" + cookie + rest},
    };
    for (const auto& c : cases) {
        Socket socket(port);
        socket.send_text(c.head);  // the body never comes: the answer may not wait for it
        auto answer = socket.answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 403) << c.what;
    }
}

TEST_F(BrowserServerTest, a_large_body_without_the_cookie_does_not_grow_the_program) {
    constexpr size_t kBody = 100u << 20;
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak count where the kernel allows it
    // Read after the reset above, so that a peak left by earlier tests does not hide growth in
    // this one.
    long before = peak_resident_kib();
    Socket socket(port);
    // Sending needs its own thread: the answer may come while the body is still on its way, and a
    // refused client may find the connection closed under it. The two threads can share the socket
    // because send_text uses only the descriptor, while answer() alone touches the buffer and the
    // closed flag.
    std::thread sender([&] {
        if (!socket.send_text("POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
                              "\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n")) {
            return;
        }
        std::string chunk(1 << 20, 'x');
        for (size_t sent = 0; sent < kBody && socket.send_text(chunk); sent += chunk.size()) {
        }
    });
    auto answer = socket.answer();
    // Joined before the assertion, which may leave the test: destroying a joinable thread would
    // end the program.
    sender.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    // Client and server live in one process, so the sender's 1 MiB chunk counts too. The limit of
    // 32 MiB leaves room for it and is still far below the 100 MiB that a stored body would add.
    EXPECT_LT(peak_resident_kib() - before, 32 * 1024);
}

TEST_F(BrowserServerTest, every_answer_says_nosniff_and_no_referrer_and_the_page_may_not_be_framed) {
    std::string cookie = "Cookie: " + take_cookie() + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // take_cookie() above has already used up the launch code, which is why the launch path is
    // expected to give 403 here.
    std::vector<Case> cases = {
        {"the page", "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 200},
        {"the bridge script", "GET /__tdm/bridge.js HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 200},
        {"a spent launch code", "GET " + launch_path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 403},
        {"a command", invoke_request("app_status", cookie), 200},
        {"a command without the cookie", invoke_request("app_status", ""), 403},
        {"two hosts", "GET / HTTP/1.1\r\nHost: " + host + "\r\nHost: " + host + "\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        Socket socket(port);
        socket.send_text(c.request);
        auto answer = socket.answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        EXPECT_EQ(answer->header("x-content-type-options"), "nosniff") << c.what;
        EXPECT_EQ(answer->header("referrer-policy"), "no-referrer") << c.what;
        EXPECT_EQ(answer->header("access-control-allow-origin"), "") << c.what;
        // Only the page itself is HTML among the successful answers, so scripts and command
        // answers are not asked for the policy.
        if (c.status == 200 && answer->header("content-type").rfind("text/html", 0) == 0) {
            EXPECT_NE(answer->header("content-security-policy").find("; frame-ancestors 'none'"), std::string::npos)
                << answer->header("content-security-policy");
        }
    }
}

TEST_F(BrowserServerTest, malformed_and_oversized_requests_are_refused) {
    std::string cookie = "Cookie: " + take_cookie() + "\r\n";
    std::string get = "GET / HTTP/1.1\r\n";
    std::string post = "POST /invoke/app_status HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin + "\r\n" + cookie;
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The sizes sit just past their limits: 4194305 is 4 * 1024 * 1024 + 1, and the long header's
    // 17408 bytes exceed the 16384 allowed for a head. The oversized body is only announced, so
    // its refusal must come from the length alone.
    std::vector<Case> cases = {
        {"two hosts", get + "Host: " + host + "\r\nHost: " + host + "\r\n\r\n", 400},
        {"two hosts, one foreign", get + "Host: " + host + "\r\nHost: evil.example\r\n\r\n", 400},
        {"no host", get + "\r\n", 400},
        {"two lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
        {"a length that is no number", post + "Content-Length: 2x\r\n\r\n{}", 400},
        {"a body in chunks", post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411},
        {"a body over 4 MiB", post + "Content-Length: 4194305\r\n\r\n", 413},
        {"a head over 16 KiB", get + "Host: " + host + "\r\nX-Long: " + std::string(17 * 1024, 'a') + "\r\n\r\n", 431},
        {"a request line that is no request", "HELLO\r\nHost: " + host + "\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        Socket socket(port);
        socket.send_text(c.request);
        auto answer = socket.answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        // When a request cannot be parsed, or its body stays unread, nobody can tell where the
        // next one starts, so the connection has to end with the refusal.
        EXPECT_TRUE(socket.closed_within(30'000ms)) << c.what;
    }

    // A body of 4 MiB, the most a call may carry, is read and answered.
    Socket socket(port);
    // The JSON around the text takes 12 characters, 10 before and 2 after, so the body is exactly
    // 4194304 bytes, the largest size still accepted.
    std::string args = "{\"image\":\"" + std::string((4u << 20) - 12, 'a') + "\"}";
    socket.send_text(invoke_request("app_status", cookie, args));
    auto answer = socket.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(BrowserServerTest, one_connection_carries_every_call_of_the_page) {
    std::string cookie = "Cookie: " + take_cookie() + "\r\n";
    Socket socket(port);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(socket.send_text(invoke_request("app_status", cookie))) << "call " << i;
        auto answer = socket.answer();
        ASSERT_TRUE(answer) << "call " << i;
        EXPECT_EQ(answer->status, 200);
        // A missing Connection header passes as well, since HTTP/1.1 keeps a connection open
        // unless told otherwise.
        EXPECT_NE(lower(answer->header("connection")), "close") << "call " << i;
    }
    // Two calls sent together are answered in turn.
    socket.send_text(invoke_request("app_status", cookie) + invoke_request("no_such_command", cookie));
    // Both answers may arrive in one read; the second then waits in the socket's buffer. Their
    // different bodies show that the order was kept.
    auto first = socket.answer();
    auto second = socket.answer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body.rfind("{\"ok\":", 0), 0u);
    EXPECT_EQ(second->body, R"({"refused":"Command no_such_command not found"})");
}

TEST_F(BrowserServerTest, a_restart_is_refused_where_none_can_be_done_and_serving_goes_on) {
    std::string cookie = "Cookie: " + take_cookie() + "\r\n";
    Socket socket(port);
    socket.send_text(invoke_request("shell_restart", cookie));
    auto refused = socket.answer();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body, R"({"refused":"shell call shell_restart is not allowed"})");
    // A new connection shows that the server still accepts clients, not merely that the old one
    // stayed open.
    Socket next(port);
    next.send_text(invoke_request("app_status", cookie));
    auto status = next.answer();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->body.rfind("{\"ok\":", 0), 0u);
    EXPECT_FALSE(server->restart_handover());
}

class BrowserRestartTest : public BrowserServerTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which hands the options to the server as it starts
        // listening.
        options.can_restart = true;
        BrowserServerTest::SetUp();
    }
};

// The restarted program's server takes over the socket and the token: a call the tab sends while
// the old server has ended waits in the socket's queue and is answered by the new one, with the
// cookie the tab already holds; the new server hands out no launch code.
TEST_F(BrowserRestartTest, the_restart_is_the_last_answer_and_the_next_server_keeps_the_address_and_the_cookie) {
    std::string cookie = take_cookie();
    Socket asking(port);
    asking.send_text(invoke_request("shell_restart", "Cookie: " + cookie + "\r\n"));
    auto answer = asking.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"ok":null})");
    // The new server may only take over once the old one has left serve(); otherwise the old one
    // could accept the waiting call, and serve_instead would block in its join.
    ASSERT_TRUE(ends_serving_within(10'000ms)) << "the server goes on serving after the restart's answer";

    Socket waiting(port);  // taken into the socket's queue, not yet accepted
    waiting.send_text(invoke_request("app_status", "Cookie: " + cookie + "\r\n"));
    auto handover = server->restart_handover();
    ASSERT_TRUE(handover);
    EXPECT_EQ("tdm_token=" + handover->token, cookie);
    shell::BrowserOptions restarted;
    restarted.handover = handover;
    auto next = shell::BrowserServer::listen(*state, restarted);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->launch_address(), origin + "/");
    serve_instead(std::move(next));

    auto status = waiting.answer();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(status->body.rfind("{\"ok\":", 0), 0u);
    // The code from the first launch must not work on the new server either, even though the token
    // has been carried over.
    Socket launching(port);
    launching.send_text("GET " + launch_path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    auto launch = launching.answer();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->status, 403);
}

TEST(BrowserHandover, is_read_from_its_pipe_and_nothing_else_counts) {
    const std::string token(64, 'a');
    struct Case {
        const char* legend;
        std::string written;
        bool usable;
    };
    // The usable form is a descriptor number, one space and 64 lower-case hex digits. Each other
    // case breaks one part of it; the short token, for instance, has 63 digits.
    const Case cases[] = {
        {"socket and token", "9 " + token, true},
        {"no token", "9 ", false},
        {"a short token", "9 " + token.substr(1), false},
        {"upper-case hex", "9 " + std::string(64, 'A'), false},
        {"no descriptor", " " + token, false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], c.written.data(), c.written.size()), static_cast<ssize_t>(c.written.size()));
        // Closing the write end gives the reader an end of file after the text. The at most 66
        // bytes fit into the pipe's buffer, so writing before anyone reads does not block.
        close(fds[1]);
        auto handover = shell::receive_handover(fds[0]);
        EXPECT_EQ(handover.has_value(), c.usable) << c.legend;
        if (handover) {
            EXPECT_EQ(handover->listen_fd, 9);
            EXPECT_EQ(handover->token, token);
        }
    }
    EXPECT_FALSE(shell::receive_handover(0)) << "standard input is never a handover";
}

// The start's hold (browser mode holds commands back until the shop's catch-up has ended) sees every
// command before it runs, and nothing else: the page's files and the file dialog's listing never
// reach the shop.
TEST_F(BrowserServerTest, the_start_up_hold_sees_each_command_before_it_runs) {
    std::mutex mutex;
    std::vector<std::string> held;
    // Hides the fixture's member of the same name: this test runs a second server with the hook,
    // beside the fixture's own, which has none.
    shell::BrowserOptions options;
    options.before_command = [&](std::string_view name) {
        std::lock_guard lock(mutex);
        // Stored as a string of its own, because the view need not outlive the call.
        held.emplace_back(name);
    };
    auto holding = shell::BrowserServer::listen(*state, options);
    ASSERT_TRUE(holding);
    std::thread serving_holding([&] { holding->serve(); });
    const std::string& launch = holding->launch_address();
    const size_t path = launch.find('/', std::string("http://").size());
    const std::string holding_origin = launch.substr(0, path);
    const std::string holding_host = holding_origin.substr(std::string("http://").size());
    const int holding_port = std::stoi(holding_host.substr(holding_host.find(':') + 1));
    // Opens a new connection for each request and waits for its answer, so the calls below reach
    // the server strictly one after another. `head` must end with "\r\n", since the Host line is
    // attached directly to it.
    auto request = [&](const std::string& head, const std::string& body) {
        Socket socket(holding_port);
        socket.send_text(head + "Host: " + holding_host + "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n" + body);
        return socket.answer();
    };
    auto launched = request("GET " + launch.substr(path) + " HTTP/1.1\r\n", "");
    ASSERT_TRUE(launched);
    const std::string set_cookie = launched->header("set-cookie");
    const std::string call = "Origin: " + holding_origin + "\r\nCookie: " + set_cookie.substr(0, set_cookie.find(';')) +
                             "\r\nContent-Type: application/json\r\n";

    ASSERT_TRUE(request("GET / HTTP/1.1\r\n", ""));
    auto listing = request("POST /invoke/shell_list_folder HTTP/1.1\r\n" + call, "{}");
    auto status = request("POST /invoke/app_status HTTP/1.1\r\n" + call, "{}");
    // An unknown name has to reach the hook too, so the hook runs before the name is found to be
    // no command.
    auto unknown = request("POST /invoke/no_such_command HTTP/1.1\r\n" + call, "{}");
    ASSERT_TRUE(listing && status && unknown);
    EXPECT_EQ(status->body.rfind("{\"ok\":", 0), 0u);
    EXPECT_EQ(listing->body.find(state->data_dir().string()), std::string::npos)
        << "the dialog's first folder is never the data folder: " << listing->body;

    // Serving ends before the names are compared, and before the list and the mutex, which the
    // hook holds by reference, go out of scope.
    holding->stop();
    serving_holding.join();
    std::lock_guard lock(mutex);
    EXPECT_EQ(held, (std::vector<std::string>{"app_status", "no_such_command"}));
}

// Work handed over with an answer (browser mode gives memory back after a large command) runs once
// the answer is on its way: the client has the answer while that work is still running.
TEST(HttpServerAfterWork, runs_beside_the_sending_of_its_answer) {
    std::mutex mutex;
    std::condition_variable changed;
    bool answer_read = false;
    bool after_saw_answer_read = false;
    bool after_ended = false;
    shell::HttpHandler handler;
    // An empty optional means no refusal, so the request goes on to `answer`.
    handler.admit = [](const shell::HttpRequest&) { return std::optional<shell::HttpResponse>(); };
    handler.answer = [&](const shell::HttpRequest&) {
        shell::HttpResponse response;
        response.body = "done";
        response.headers.emplace_back("Content-Type", "text/plain");
        response.after_handed_over = [&] {
            std::unique_lock lock(mutex);
            // Holds the work until the client reports its answer, for 10 s at most. If the server
            // did the work first, the client would give up after its 5 s and the check on the body
            // would fail; the time limit keeps such a run from hanging.
            after_saw_answer_read = changed.wait_for(lock, 10s, [&] { return answer_read; });
            after_ended = true;
            changed.notify_all();
        };
        return response;
    };
    // Port 0 lets the system choose a free port; port() tells which one it became.
    auto http = shell::HttpServer::listen(0, handler);
    ASSERT_TRUE(http);
    std::thread serving([&] { http->serve(); });
    {
        Socket socket(http->port());
        socket.send_text("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        auto answer = socket.answer(5'000ms);
        EXPECT_TRUE(answer && answer->body == "done") << "the answer waited for the work after it";
    }
    {
        std::unique_lock lock(mutex);
        answer_read = true;
        changed.notify_all();
        // The work uses this test's local variables by reference, so the test may not go on to its
        // end before the work has finished. The condition is checked under the lock, so a
        // notification sent earlier is not missed.
        changed.wait(lock, [&] { return after_ended; });
    }
    EXPECT_TRUE(after_saw_answer_read) << "the work ran before its answer was sent";
    http->stop();
    serving.join();
}

}  // namespace
}  // namespace tdm::testing
