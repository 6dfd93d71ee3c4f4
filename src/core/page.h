// A page of a list and the paging of a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"

namespace tdm {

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
void wire_describe(command_catalog::TypeRegistry& r, const Page<T>*) {
    wire::describe<T>(r);
    if (!r.reserve("Page")) return;
    command_catalog::TypeDescription d;
    d.name = "Page";
    d.docs = command_catalog::stored_doc("A page of a list.");
    d.kind = "record";
    d.generics = {"T"};
    d.fields = {{"rows", "T[]", false, {}},
                {"total", "i64", false, command_catalog::stored_doc("All matches (for \"showing 100 of 1,234\").")}};
    r.finish(std::move(d));
}

struct Paging {
    std::int64_t limit;
    std::int64_t offset;
};
// A missing limit means `fallback`; a given one is clamped to 1..`largest`; a missing or
// negative offset means 0, and one above kLargestOffset is kLargestOffset (no list is that
// long, and offset + limit then never overflows).
inline constexpr std::int64_t kLargestOffset = std::int64_t{1} << 62;
Paging clamp_paging(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, std::int64_t fallback = 100,
                    std::int64_t largest = 500);

}  // namespace tdm
