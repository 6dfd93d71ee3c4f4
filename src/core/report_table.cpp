/*
 * Column kinds turn into wire texts and back through one table indexed by the enumerator's number,
 * and the same table names the variants in the type catalogue.
 */
#include "core/report_table.h"

namespace tdm::report_table {

namespace {

// Kept in ColKind's declaration order, because the position is the enumerator's number: index 4 is
// `count`, spelled "int" on the wire.
constexpr const char* kKindTexts[] = {"text", "date", "money", "qty", "int", "percent"};

}  // namespace

const char* to_text(ColKind kind) { return kKindTexts[static_cast<int>(kind)]; }

// An empty string means success; `out` is written only on a match.
std::string wire_read(const Json& j, ColKind& out) {
    if (!j.is_string()) return wire::invalid_type(j, "enum ColKind");
    const auto& text = j.get_ref<const std::string&>();
    for (int n = 0; n < 6; ++n) {
        if (text == kKindTexts[n]) {
            out = static_cast<ColKind>(n);
            return {};
        }
    }
    return "unknown variant " + j.dump() + ", expected one of `text`, `date`, `money`, `qty`, `int`, `percent`";
}

void wire_describe(command_catalog::TypeRegistry& r, const ColKind*) {
    if (!r.reserve("ColKind")) return;
    command_catalog::TypeDescription d;
    d.name = "ColKind";
    d.kind = "enum";
    d.repr = "external";
    // Parallel to kKindTexts, so entry 2 documents money.
    const char* docs[] = {"", "", "Paisa.", "Milli-units.", "", "Basis points (1234 = 12.34%)."};
    for (int n = 0; n < 6; ++n) d.variants.push_back({kKindTexts[n], command_catalog::stored_doc(docs[n]), false, {}});
    r.finish(std::move(d));
}

}  // namespace tdm::report_table
