// Browser mode's parser of a request head (the text before the blank line).
#include <cctype>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"
#include "shell/http_message.h"

namespace tdm::fuzz {

// A refused head must carry one of four known status codes, and its response is built as well, so
// that this code runs on the refusal too. An accepted head has its method, path and header names
// checked instead.
void http_head(const std::uint8_t* data, std::size_t size) {
    std::string_view head(reinterpret_cast<const char*>(data), size);
    shell::ParsedHead parsed = shell::parse_request_head(head);
    if (parsed.refusal != 0) {
        require(parsed.refusal == 400 || parsed.refusal == 411 || parsed.refusal == 413 || parsed.refusal == 431,
                "a refusal is a client error the server answers");
        (void)shell::serialize_response(shell::refusal(parsed.refusal));
        return;
    }
    const shell::HttpRequest& request = parsed.request;
    require(!request.method.empty(), "an accepted request has a method");
    require(!request.path.empty() && request.path.front() == '/', "an accepted path starts with /");
    for (const auto& [name, value] : request.headers) {
        // isupper is defined only for unsigned char values and EOF, so bytes above 127 must not
        // reach it as negative chars.
        for (unsigned char c : name) require(!std::isupper(c), "header names are lower case");
    }
}

}  // namespace tdm::fuzz
