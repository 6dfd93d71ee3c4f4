/*
 * Turns the text of an HTTP request head into an HttpRequest, and an HttpResponse into the bytes
 * to send. Parsing takes the request line first, then one header line at a time, and the first
 * malformed part ends it with a 400 and an empty request. Header names are lowered while parsing,
 * which is what lets later lookups compare them exactly. The functions share no state, and the
 * body is left to the caller, who learns its size from content_length.
 */
#include "shell/http_message.h"

#include <charconv>

namespace tdm::shell {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool is_token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        // Bytes above 127 are refused whether char is signed or not: they are negative and caught
        // by the first test, or caught by the second.
        if (c <= ' ' || c >= 127 || std::string_view("\"(),/:;<=>?@[\\]{}").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// "GET /path?query HTTP/1.1"; false when the line is not one.
bool parse_request_line(std::string_view line, HttpRequest& request) {
    size_t first = line.find(' ');
    // A missing first space carries over as npos, so the one test below covers both. In "GET
    // /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving path "/a" and query "b=1".
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    std::string_view version = line.substr(second + 1);
    if (!is_token(method) || target.empty() || target.front() != '/') return false;
    // Only a tab can be found here, as the target ends at the second space; a further space lands
    // in the version and fails its comparison.
    if (target.find_first_of(" \t") != std::string_view::npos) return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
    request.method = method;
    size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    request.keep_alive = version == "HTTP/1.1";
    return true;
}

bool parse_length(std::string_view text, std::size_t& length) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // A number too large for size_t comes back as an error, so it is refused instead of wrapping
    // round.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    return error == std::errc() && end == text.data() + text.size();
}

// The connection ends after the answer when any of the header's options is "close".
bool asks_to_close(std::string_view connection) {
    while (!connection.empty()) {
        size_t comma = connection.find(',');
        // Without a comma the count is npos and the whole rest is taken. "keep-alive, Close"
        // matches on its second round, once trimmed and lowered.
        if (lower(trim(connection.substr(0, comma))) == "close") return true;
        connection = comma == std::string_view::npos ? std::string_view() : connection.substr(comma + 1);
    }
    return false;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        default: return "Internal Server Error";
    }
}

}  // namespace

// The first of several headers with the same name wins.
std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (n == name) return v;
    }
    return {};
}

ParsedHead parse_request_head(std::string_view head) {
    ParsedHead parsed;
    HttpRequest& request = parsed.request;
    size_t end = head.find("\r\n");
    if (!parse_request_line(head.substr(0, end), request)) return {{}, 400};
    int hosts = 0;
    int lengths = 0;
    // The last header line has no line break after it, so npos marks it as the last; a head with
    // no headers skips the loop and fails the Host count.
    while (end != std::string_view::npos) {
        size_t start = end + 2;
        end = head.find("\r\n", start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        size_t colon = line.find(':');
        // No name, or a name with white space around it (a folded line among them), is malformed.
        if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return {{}, 400};
        std::string name = lower(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        if (name == "host") ++hosts;
        // A second length is refused even when it repeats the first, and before it could overwrite
        // content_length.
        if (name == "content-length" && (++lengths > 1 || !parse_length(value, request.content_length))) {
            return {{}, 400};
        }
        // Parsing goes on, so a malformed line further down still turns the 411 into a 400.
        if (name == "transfer-encoding") parsed.refusal = 411;
        if (name == "connection" && asks_to_close(value)) request.keep_alive = false;
        // The name is moved away here, so the tests on it must come before.
        request.headers.emplace_back(std::move(name), value);
    }
    if (hosts != 1) return {{}, 400};
    return parsed;
}

std::string serialize_response(const HttpResponse& response) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";
    if (response.close) out += "Connection: close\r\n";
    // Counted in bytes; on a connection kept open this is how the client knows where the answer
    // ends.
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
    out += response.body;
    return out;
}

HttpResponse refusal(int status) {
    std::string text = lower(reason(status));
    return {status, {{"Content-Type", "text/plain"}}, std::move(text), true};
}

}  // namespace tdm::shell
