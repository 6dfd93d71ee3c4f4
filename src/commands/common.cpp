/*
 * Checks and converts the values that commands take in and give out. The text checks trim first
 * and judge the trimmed copy, so the value they return is the one to carry on with. A picture
 * change is read from JSON with its data URL as plain text; a separate step decodes that URL and
 * recognises the picture from its bytes, and another turns bytes back into a URL. Soft deletion is
 * the one step here that writes to the database, and it relies on the lock and transaction its
 * caller holds.
 */
#include "commands/common.h"

#include <date/date.h>

#include <algorithm>
#include <sstream>

#include "util/base64.h"
#include "util/text.h"

namespace tdm::commands {

Paging clamp_paging(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, std::int64_t fallback,
                    std::int64_t largest) {
    // `largest` must be at least 1, since std::clamp needs ordered bounds. With the default bounds
    // a limit of 0 becomes 1, 900 becomes 500 and a missing one becomes 100. The fallback is not
    // clamped, so it has to be in range already.
    std::int64_t l = limit ? std::clamp<std::int64_t>(*limit, 1, largest) : fallback;
    std::int64_t o = offset && *offset > 0 ? *offset : 0;
    return {l, o};
}

Json wire_write(const ImageChange& change) {
    switch (change.kind) {
        case ImageChange::Kind::keep: return Json{{"kind", "keep"}};
        case ImageChange::Kind::remove: return Json{{"kind", "remove"}};
        case ImageChange::Kind::set: return Json{{"kind", "set"}, {"dataUrl", change.dataUrl}};
    }
    // Reached only when `kind` holds a value outside the enum.
    return nullptr;
}

// Answers an empty string on success and the fault text otherwise. `out` is assigned only once a
// branch has all it needs, so a failed read leaves it as it was. A dataUrl sent along with keep or
// remove is ignored.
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

void wire_describe(catalog::TypeRegistry& r, const ImageChange*) {
    if (!r.reserve("ImageChange")) return;
    catalog::TypeDescription d;
    d.name = "ImageChange";
    d.kind = "enum";
    d.repr = "internal";
    d.tag = "kind";
    // These names, the tag and the field repeat by hand the strings in wire_write and wire_read;
    // change all three together.
    d.variants = {{"keep", {}, false, {}},
                  {"remove", {}, false, {}},
                  {"set", {}, true, {{"dataUrl", "String", false, {}}}}};
    r.finish(std::move(d));
}

Result<std::string> require_text(std::string_view s, std::size_t max_chars, std::string_view key) {
    std::string trimmed = text::trim(s);
    if (trimmed.empty() || text::char_count(trimmed) > max_chars) return AppError::validation(key);
    return trimmed;
}

Result<std::string> require_max_len(std::string_view s, std::size_t max_chars) {
    std::string trimmed = text::trim(s);
    if (text::char_count(trimmed) > max_chars) return AppError::validation("errors.tooLong");
    return trimmed;
}

Result<std::string> require_reason(std::string_view s) {
    std::string trimmed = text::trim(s);
    auto n = text::char_count(trimmed);
    if (n < 3 || n > 200) return AppError::validation("errors.reasonRequired");
    return trimmed;
}

std::string escape_like(std::string_view search) {
    std::string trimmed = text::trim(search);
    std::string out = "%";
    for (char c : trimmed) {
        // The backslash is escaped too, or a typed one would act on the character after it. A
        // search for 50%_a gives %50\%\_a%, and a blank search gives %%, which matches any text.
        if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

Result<Image> validate_image_data_url(std::string_view s) {
    if (s.size() < 5 || s.substr(0, 5) != "data:") return AppError::validation("errors.imageInvalid");
    // The search starts behind the five characters of "data:", and marker + 8 below skips
    // ";base64,". The media type written between them is not compared with anything.
    auto marker = s.find(";base64,", 5);
    if (marker == std::string_view::npos) return AppError::validation("errors.imageInvalid");
    std::string payload = text::trim(s.substr(marker + 8));
    auto bytes = base64::decode(payload);
    if (!bytes) return AppError::validation("errors.imageInvalid");
    // The limit applies to the decoded bytes, not to the longer base64 text; exactly
    // kMaxImageBytes still passes.
    if (bytes->size() > kMaxImageBytes) return AppError::validation("errors.imageTooLarge");
    const auto& b = *bytes;
    static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::string type;
    if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) {
        // This length test has to stay ahead of the JPEG branch, which reads the first three bytes
        // unchecked.
        type = "image/png";
    } else if (b.size() < 3) {
        return AppError::validation("errors.imageInvalid");
    } else if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        // Bytes 4 to 7 lie between the two words and are not compared. Asking for 13 bytes means
        // at least one must follow the 12 inspected here.
        type = "image/jpeg";
    } else if (b.size() >= 13 && std::equal(b.begin(), b.begin() + 4, "RIFF") &&
               std::equal(b.begin() + 8, b.begin() + 12, "WEBP")) {
        type = "image/webp";
    } else {
        return AppError::validation("errors.imageInvalid");
    }
    return Image{std::move(*bytes), type};
}

std::string encode_image_data_url(const db::Blob& bytes, std::string_view media_type) {
    return "data:" + std::string(media_type) + ";base64," + base64::encode(bytes);
}

Result<std::string> stored_date(std::string_view s) {
    std::istringstream in{std::string(s)};
    date::year_month_day ymd{};
    in >> date::parse("%F", ymd);
    // Parsing stops after the date, so the length test is what refuses trailing text: 2024-01-15x
    // has 11 characters. A day that does not exist, such as 2024-02-30, is refused as well.
    if (s.size() != 10 || in.fail() || !ymd.ok()) return AppError::internal("bad date");
    return std::string(s);
}

namespace {
const char* soft_delete_sql(SoftDeleteTable table) {
    switch (table) {
// The enumerator's own spelling becomes the table name, so brands yields "UPDATE brands SET ..."
// and each enumerator must be spelled exactly like its table.
#define TDM_SOFT_DELETE(name) \
    case SoftDeleteTable::name: \
        return "UPDATE " #name " SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 WHERE id = ?1 AND deleted_at IS NULL";
        TDM_SOFT_DELETE(suppliers)
        TDM_SOFT_DELETE(vehicles)
        TDM_SOFT_DELETE(customers)
        TDM_SOFT_DELETE(products)
        TDM_SOFT_DELETE(brands)
        TDM_SOFT_DELETE(categories)
#undef TDM_SOFT_DELETE
    }
    // A table value without a line in the list above ends up here, so a new enumerator needs its
    // own line there.
    return "";
}
}  // namespace

Result<void> soft_delete(db::Db& db, SoftDeleteTable table, std::int64_t id, const std::string& at,
                         std::int64_t user_id, const std::string& reason) {
    TRY(db.run(soft_delete_sql(table), id, at, user_id, reason));
    // Ask for the count straight after the update, before another statement runs. Deleting a row
    // twice changes nothing the second time, so it answers NotFound and the first time, user and
    // reason stay.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace tdm::commands
