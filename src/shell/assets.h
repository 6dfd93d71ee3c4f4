// The front end's files, embedded in the executable Brotli-compressed, and the page's content
// security policy.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::shell {

struct AssetEntry {
    const char* path;       // absolute, "/index.html"
    const char* mime_type;  // bare, "text/css"
    const char* charset;    // "utf-8" for text files, "" for the others
    std::size_t offset;
    std::size_t compressed_size;
    std::size_t size;
};

// Generated at build time (tools/embed_assets).
const std::vector<AssetEntry>& asset_entries();
const unsigned char* asset_blob();
// Policy hash sources of the script files, the main script first.
const std::vector<std::string>& script_hashes();

struct Asset {
    std::string path;
    std::string mime_type;   // "text/css": what the window's scheme response takes as its content type
    std::string media_type;  // the Content-Type header: "text/css; charset=utf-8"
    std::string body;
};

// Looks a path up with the fall-backs: the path, path + ".html", path + "/index.html", then
// "/index.html", so every unknown path loads the page.
std::optional<Asset> serve_asset(std::string_view request_path);

// The policy with the script hashes added; `connect_sources` are the forms of the command
// channel (the only place the page may send requests).
std::string content_security_policy(const std::string& connect_sources);

}  // namespace tdm::shell
