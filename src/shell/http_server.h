// The loopback HTTP/1.1 server behind browser mode. One thread waits on every connection with
// poll(), so a client that trickles its request holds nothing but its own socket; a few workers
// answer the requests that have arrived whole. Limits: a request must arrive whole within 10 s of
// its first byte, its head within 16 KiB and its body within 4 MiB; an answer must be taken within
// 10 s; a kept-alive connection may wait 30 s for its next request; at most 128 connections are
// open, and a new one pushes out the one that has waited longest for its request.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "shell/http_message.h"

namespace tdm::shell {

struct HttpHandler {
    // On the server thread, with the request's head alone: an answer here is sent without the
    // body being read, and ends the connection.
    std::function<std::optional<HttpResponse>(const HttpRequest&)> admit;
    // On a worker, with the whole request.
    std::function<HttpResponse(const HttpRequest&)> answer;
    // On the server thread, for a request read once stop() has begun: the answer instead of
    // running it.
    std::function<HttpResponse(const HttpRequest&)> closing;
};

class HttpServer {
public:
    // Listens on 127.0.0.1:`port` (0: any free port); null when it cannot.
    static std::unique_ptr<HttpServer> listen(int port, HttpHandler handler);
    // Serves on a listening socket bound to 127.0.0.1 that an earlier process handed on; takes it
    // over (closes it on failure); null when it is not one.
    static std::unique_ptr<HttpServer> adopt(int listen_fd, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    // Serves until stop(), then answers what it was asked before: a request read before is
    // answered and its answer sent, one read afterwards gets the handler's closing answer. Serving
    // ends once nothing more is being read, answered or sent; on return every connection is closed
    // and every worker has ended.
    void serve();
    // From any thread.
    void stop();
    // A second descriptor of the listening socket that stays open across exec, for a new process
    // of the program to go on listening on the same port: connections made meanwhile wait in the
    // socket's queue. -1 when none can be had.
    int inheritable_listener() const;

private:
    class Loop;

    HttpServer(int listen_fd, int wake_fd, int port, HttpHandler handler);

    int listen_fd_;
    int wake_fd_;
    int port_;
    HttpHandler handler_;
    std::atomic<bool> stopping_ = false;
};

}  // namespace tdm::shell
