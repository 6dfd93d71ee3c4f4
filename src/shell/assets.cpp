/*
 * Finds the embedded file for a request path, decompresses it afresh for each call and pairs it
 * with its content types; it also writes the security policy around the build's script hashes. A
 * file that does not decompress is answered like one that is absent.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

namespace tdm::shell {

namespace {

const AssetEntry* find(std::string_view path) {
    for (const auto& e : asset_entries()) {
        if (path == e.path) return &e;
    }
    return nullptr;
}

std::optional<std::string> decompress(const AssetEntry& e) {
    std::string out(e.size, '\0');
    size_t size = e.size;
    auto rc = BrotliDecoderDecompress(e.compressed_size, asset_blob() + e.offset, &size,
                                      reinterpret_cast<uint8_t*>(out.data()));
    // The output must fill the recorded size exactly; a shorter result would otherwise be served
    // with zero bytes at its end.
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || size != e.size) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Asset> serve_asset(std::string_view request_path) {
    std::string path(request_path);
    const AssetEntry* e = find(path);
    if (!e) e = find(path + ".html");
    if (!e) e = find(path + "/index.html");
    // "/" gets here after trying "/", "/.html" and "//index.html".
    if (!e) e = find("/index.html");
    if (!e) return std::nullopt;
    auto body = decompress(*e);
    if (!body) return std::nullopt;
    std::string media_type = e->mime_type;
    // Tests the first character, so an empty charset leaves the bare type.
    if (*e->charset) media_type += std::string("; charset=") + e->charset;
    return Asset{e->path, e->mime_type, std::move(media_type), std::move(*body)};
}

std::string content_security_policy(const std::string& connect_sources) {
    std::string scripts = "'self'";
    for (const auto& h : script_hashes()) scripts += " " + h;
    return "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
           "script-src " +
           scripts + "; connect-src " + connect_sources + "; object-src 'none'; base-uri 'self'; frame-src 'none'";
}

}  // namespace tdm::shell
