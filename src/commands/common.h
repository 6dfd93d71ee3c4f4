// Records and checks shared by many commands: the paged list, the picture change, the text
// checks, LIKE patterns, stored dates and soft deletion. Each check answers the cleaned value or
// the AppError to return; none of them logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "result.h"
#include "util/record.h"

namespace tdm::commands {

// A page of a list: the rows shown and how many match in all.
template <typename T>
struct Page {
    std::vector<T> rows;
    std::int64_t total = 0;
};

template <typename T>
Json wire_write(const Page<T>& page) {
    return Json{{"rows", wire::write(page.rows)}, {"total", page.total}};
}
template <typename T>
std::string wire_read(const Json& j, Page<T>& out) {
    if (!j.is_object() || !j.contains("rows") || !j.contains("total")) return wire::invalid_type(j, "struct Page");
    auto fault = wire::read(j["rows"], out.rows);
    if (!fault.empty()) return fault;
    return wire::read(j["total"], out.total);
}
template <typename T>
std::string wire_name(const Page<T>*) {
    return "Page<" + wire::type_name<T>() + ">";
}
template <typename T>
void wire_describe(catalog::TypeRegistry& r, const Page<T>*) {
    wire::describe<T>(r);
    if (!r.reserve("Page")) return;
    catalog::TypeDescription d;
    d.name = "Page";
    d.docs = catalog::stored_doc("A page of a list.");
    d.kind = "record";
    d.generics = {"T"};
    d.fields = {{"rows", "T[]", false, {}},
                {"total", "i64", false, catalog::stored_doc("All matches (for \"showing 100 of 1,234\").")}};
    r.finish(std::move(d));
}

struct Paging {
    std::int64_t limit;
    std::int64_t offset;
};
// A missing limit means `fallback`; a given one is clamped to 1..`largest`; a missing or
// negative offset means 0.
Paging clamp_paging(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
                    std::int64_t fallback = 100, std::int64_t largest = 500);

// How an edit form changes a stored picture: {"kind":"keep"}, {"kind":"remove"} or
// {"kind":"set","dataUrl":...}.
struct ImageChange {
    enum class Kind { keep, remove, set };
    Kind kind = Kind::keep;
    std::string dataUrl;
};
Json wire_write(const ImageChange& change);
std::string wire_read(const Json& j, ImageChange& out);
inline std::string wire_name(const ImageChange*) { return "ImageChange"; }
void wire_describe(catalog::TypeRegistry& r, const ImageChange*);

inline constexpr std::size_t kMaxImageBytes = 524'288;

struct Image {
    db::Blob bytes;
    std::string mediaType;
};

// The trimmed text, or Validation with `key` when it is empty or longer than `max_chars`.
Result<std::string> require_text(std::string_view text, std::size_t max_chars, std::string_view key);
// The trimmed text, or "errors.tooLong" when longer than `max_chars`; an empty text passes.
Result<std::string> require_max_len(std::string_view text, std::size_t max_chars);
// 3 to 200 characters after trimming, else "errors.reasonRequired".
Result<std::string> require_reason(std::string_view text);
// A "contains" pattern for "LIKE ? ESCAPE '\'".
std::string escape_like(std::string_view search);
// PNG, JPEG or WebP of at most 512 KiB, recognised from its bytes.
Result<Image> validate_image_data_url(std::string_view text);
std::string encode_image_data_url(const db::Blob& bytes, std::string_view media_type);
// A stored business date that does not parse is an internal fault ("bad date").
Result<std::string> stored_date(std::string_view text);

// Tables whose rows are soft-deleted; the name spliced into SQL comes only from here.
enum class SoftDeleteTable { suppliers, vehicles, customers, products, brands, categories };
// REQUIRES: connection locked, write transaction open. NotFound when no live row changed.
Result<void> soft_delete(db::Db& db, SoftDeleteTable table, std::int64_t id, const std::string& at,
                         std::int64_t user_id, const std::string& reason);

}  // namespace tdm::commands
