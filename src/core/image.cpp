/*
 * Turns a picture edit into its tagged JSON object and back, and a data URL into bounded bytes
 * with a media type and back. The media type a URL claims is never read: validate_image_data_url
 * names the type from the leading bytes. The JSON reader reports trouble as text, with an empty
 * string for success, while the data URL check answers with errors.* keys.
 */
#include "core/image.h"

#include "util/base64.h"
#include "util/text.h"

namespace tdm {

Json wire_write(const ImageChange& change) {
    switch (change.kind) {
        case ImageChange::Kind::keep: return Json{{"kind", "keep"}};
        case ImageChange::Kind::remove: return Json{{"kind", "remove"}};
        case ImageChange::Kind::set: return Json{{"kind", "set"}, {"dataUrl", change.dataUrl}};
    }
    return nullptr;
}

// Only `set` needs `dataUrl`; beside `keep` or `remove` it is ignored. `out` is assigned once the
// object has been accepted, so an error leaves it as it was.
std::string wire_read(const Json& j, ImageChange& out) {
    if (!j.is_object()) return wire::invalid_type(j, "internally tagged enum ImageChange");
    auto kind = j.find("kind");
    if (kind == j.end()) return "missing field `kind`";
    if (!kind->is_string()) return wire::invalid_type(*kind, "a string");
    const auto& k = kind->get_ref<const std::string&>();
    if (k == "keep") {
        out = {ImageChange::Kind::keep, {}};
    } else if (k == "remove") {
        out = {ImageChange::Kind::remove, {}};
    } else if (k == "set") {
        auto url = j.find("dataUrl");
        if (url == j.end()) return "missing field `dataUrl`";
        if (!url->is_string()) return wire::invalid_type(*url, "a string");
        out = {ImageChange::Kind::set, url->get<std::string>()};
    } else {
        return "unknown variant " + kind->dump() + ", expected one of `keep`, `remove`, `set`";
    }
    return {};
}

void wire_describe(command_catalog::TypeRegistry& r, const ImageChange*) {
    if (!r.reserve("ImageChange")) return;
    command_catalog::TypeDescription d;
    d.name = "ImageChange";
    d.kind = "enum";
    d.repr = "internal";
    d.tag = "kind";
    d.variants = {{"keep", {}, false, {}},
                  {"remove", {}, false, {}},
                  {"set", {}, true, {{"dataUrl", "String", false, {}}}}};
    r.finish(std::move(d));
}

Result<Image> validate_image_data_url(std::string_view s) {
    if (s.size() < 5 || s.substr(0, 5) != "data:") return AppError::validation("errors.imageInvalid");
    auto marker = s.find(";base64,", 5);
    if (marker == std::string_view::npos) return AppError::validation("errors.imageInvalid");
    std::string payload = text::trim(s.substr(marker + 8));
    auto bytes = base64::decode(payload);
    if (!bytes) return AppError::validation("errors.imageInvalid");
    // The limit is on the decoded bytes, not the longer base64 text: 524288 bytes pass, 524289 do
    // not.
    if (bytes->size() > kMaxImageBytes) return AppError::validation("errors.imageTooLarge");
    const auto& b = *bytes;
    static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::string type;
    // Each length test stands before the reads it covers: 8 bytes for PNG, 3 for JPEG, and 13 for
    // WebP, which reads up to index 11 and skips bytes 4 to 7.
    if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) {
        type = "image/png";
    } else if (b.size() < 3) {
        return AppError::validation("errors.imageInvalid");
    } else if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        type = "image/jpeg";
    } else if (b.size() >= 13 && std::equal(b.begin(), b.begin() + 4, "RIFF") &&
               std::equal(b.begin() + 8, b.begin() + 12, "WEBP")) {
        type = "image/webp";
    } else {
        return AppError::validation("errors.imageInvalid");
    }
    // `b` refers to this same vector, so nothing may read it after the move.
    return Image{std::move(*bytes), type};
}

std::string encode_image_data_url(const std::vector<unsigned char>& bytes, std::string_view media_type) {
    return "data:" + std::string(media_type) + ";base64," + base64::encode(bytes);
}

}  // namespace tdm
