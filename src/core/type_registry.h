// The command and record catalogue: every command's signature and every named type that the
// arguments and results reach. The front end's typed bindings are generated from its JSON form
// (`tdm-script --catalog`), so the native records and the page cannot drift apart.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "util/json.h"

namespace tdm::command_catalog {

struct FieldDescription {
    std::string key;
    std::string type;  // type expression: i64, String?, ProductRow[], Page<ProductRow>, ...
    bool optional = false;
    std::string docs;
};

struct VariantDescription {
    std::string name;
    std::string docs;
    bool has_fields = false;
    std::vector<FieldDescription> fields;
};

struct TypeDescription {
    std::string name;
    std::string docs;
    std::string kind;  // "record" or "enum"
    std::string repr;  // enums: "external" or "internal"
    std::string tag;   // internal enums: the tag key
    std::vector<std::string> generics;
    std::vector<FieldDescription> fields;
    std::vector<VariantDescription> variants;
};

// The documentation of a record or enumeration: its own text and the texts of its fields or
// variants by key, written without the leading blank that the catalogue stores.
struct RecordDocs {
    std::string type;
    std::map<std::string, std::string, std::less<>> members;
};

// How the catalogue stores a doc text: each line behind one blank, lines joined by a line feed;
// empty stays empty.
std::string stored_doc(const std::string& text);

class TypeRegistry {
public:
    // True when the name was not registered yet (the caller then describes its fields).
    bool reserve(const std::string& name);
    void finish(TypeDescription description);
    Json to_json() const;

private:
    std::map<std::string, TypeDescription> types_;  // ordered by name bytes
};

}  // namespace tdm::command_catalog
