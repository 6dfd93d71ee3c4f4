// HTTP/1.1 messages as browser mode's loopback server reads and writes them. A request's head is
// parsed on its own, before any of its body is read, so that a request can be refused unread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tdm::shell {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;     // the target up to its "?"
    std::string query;    // after the "?"
    HttpHeaders headers;  // names in lower case, in the order sent
    std::size_t content_length = 0;
    bool keep_alive = true;  // false for HTTP/1.0 and for "Connection: close"
    std::string body;

    // The value of a header (`name` in lower case); "" when the request has none.
    std::string header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers{};
    std::string body{};
    bool close = false;  // the connection ends after this answer
    // The server stops serving once this answer has been sent (or could not be): the last answer
    // of a server that hands its port on.
    bool last = false;
    // Run on the worker once the answer is on its way out, beside its sending: work that must
    // follow an answer without delaying it.
    std::function<void()> after_handed_over{};
};

struct ParsedHead {
    HttpRequest request;
    int refusal = 0;  // the status to answer instead, when not 0
};

// Parses a request head: the text before its blank line. Refuses with 400 a head that is not
// HTTP/1.x, that has no Host or a second one, or a second or unreadable Content-Length; with 411
// a body sent without a length.
ParsedHead parse_request_head(std::string_view head);

// The answer's bytes. Every answer carries a Content-Length, and "X-Content-Type-Options: nosniff"
// and "Referrer-Policy: no-referrer" beside its own headers.
std::string serialize_response(const HttpResponse& response);

// A plain-text answer that ends the connection.
HttpResponse refusal(int status);

}  // namespace tdm::shell
