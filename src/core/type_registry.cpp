/*
 * Types are collected by name in two steps, reserve and then finish, and written out as one JSON
 * array. Reserving first means a type that refers back to itself is not described a second time.
 * Call to_json after the reserved types are finished: a bare placeholder has an empty kind and
 * would be written as an enum without variants.
 */
#include "core/type_registry.h"

namespace tdm::command_catalog {

std::string stored_doc(const std::string& text) {
    if (text.empty()) return {};
    std::string out = " ";
    for (char c : text) {
        out.push_back(c);
        // "a\nb" is stored as " a\n b".
        if (c == '\n') out.push_back(' ');
    }
    return out;
}

bool TypeRegistry::reserve(const std::string& name) {
    // emplace leaves an existing entry untouched and reports false.
    return types_.emplace(name, TypeDescription{name, {}, {}, {}, {}, {}, {}, {}}).second;
}

void TypeRegistry::finish(TypeDescription description) {
    auto name = description.name;
    // Replaces the placeholder, or adds the entry if the name was not reserved.
    types_[name] = std::move(description);
}

namespace {
Json field_json(const FieldDescription& f) {
    return Json{{"key", f.key}, {"type", f.type}, {"optional", f.optional}, {"docs", f.docs}};
}
}  // namespace

Json TypeRegistry::to_json() const {
    Json out = Json::array();
    // The map's order makes the output independent of registration order.
    for (const auto& [name, t] : types_) {
        Json j{{"name", t.name}, {"docs", t.docs}, {"kind", t.kind}};
        if (t.kind == "record") {
            j["generics"] = t.generics;
            Json fields = Json::array();
            for (const auto& f : t.fields) fields.push_back(field_json(f));
            j["fields"] = fields;
        } else {
            j["repr"] = t.repr;
            if (!t.tag.empty()) j["tag"] = t.tag;
            Json variants = Json::array();
            for (const auto& v : t.variants) {
                Json vj{{"name", v.name}, {"docs", v.docs}};
                // "fields" is left out unless has_fields is set, which keeps a plain variant
                // distinct from one with an empty field list.
                if (v.has_fields) {
                    Json fields = Json::array();
                    for (const auto& f : v.fields) fields.push_back(field_json(f));
                    vj["fields"] = fields;
                }
                variants.push_back(vj);
            }
            j["variants"] = variants;
        }
        out.push_back(j);
    }
    return out;
}

}  // namespace tdm::command_catalog
