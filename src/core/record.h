// Declaring wire records and enumerations once, with their JSON reading and writing and their
// catalogue entry together.
//
//   struct UserPublic { std::int64_t id; std::string name; Role role; };
//   TDM_RECORD(UserPublic, id, name, role)
//
//   enum class Role { admin, manager, cashier };
//   TDM_ENUM(Role, admin, manager, cashier)
//
// Member names are the wire names (camelCase); enumerators are the wire names (snake_case).
// Use the macros in the namespace of the type. A std::optional member may be missing or null;
// any other member must be present unless listed with TDM_OPTIONAL_KEYS. TDM_DOCS adds the
// documentation texts the catalogue shows; declare it before the TDM_RECORD or TDM_ENUM.
#pragma once

#include <string>
#include <string_view>

#include "core/type_registry.h"
#include "core/wire.h"
#include "util/for_each.h"

#define TDM_RECORD_READ(Type, f)                                             \
    {                                                                        \
        auto it = j.find(#f);                                                \
        if (it == j.end()) {                                                 \
            using ::tdm::wire::wire_optional_key;                            \
            if (!::tdm::wire::is_std_optional<decltype(out.f)>::value &&     \
                !wire_optional_key(static_cast<const Type*>(nullptr), #f)) { \
                return "missing field `" #f "`";                             \
            }                                                                \
        } else {                                                             \
            auto err = ::tdm::wire::read(*it, out.f);                        \
            if (!err.empty()) return err;                                    \
        }                                                                    \
    }

#define TDM_RECORD_WRITE(Type, f) j[#f] = ::tdm::wire::write(v.f);

#define TDM_RECORD_DESCRIBE(Type, f)                                                  \
    {                                                                                 \
        using ::tdm::wire::wire_optional_key;                                         \
        ::tdm::wire::describe<decltype(Type::f)>(r);                                  \
        d.fields.push_back({#f, ::tdm::wire::type_name<decltype(Type::f)>(),          \
                            wire_optional_key(static_cast<const Type*>(nullptr), #f), \
                            ::tdm::wire::member_doc(docs, #f)});                      \
    }

#define TDM_RECORD(Type, ...)                                                                  \
    inline std::string wire_read(const ::tdm::Json& j, Type& out) {                            \
        if (!j.is_object()) return ::tdm::wire::invalid_type(j, "struct " #Type);              \
        TDM_FOR_EACH(TDM_RECORD_READ, Type, __VA_ARGS__)                                       \
        return {};                                                                             \
    }                                                                                          \
    inline ::tdm::Json wire_write(const Type& v) {                                             \
        ::tdm::Json j = ::tdm::Json::object();                                                 \
        /* room for every field first: a growing object would copy the values already in it */ \
        j.get_ref<::tdm::Json::object_t&>().reserve(TDM_COUNT(__VA_ARGS__));                   \
        TDM_FOR_EACH(TDM_RECORD_WRITE, Type, __VA_ARGS__)                                      \
        return j;                                                                              \
    }                                                                                          \
    inline std::string wire_name(const Type*) { return #Type; }                                \
    inline void wire_describe(::tdm::command_catalog::TypeRegistry& r, const Type*) {          \
        if (!r.reserve(#Type)) return;                                                         \
        using ::tdm::wire::wire_docs;                                                          \
        const auto& docs = wire_docs(static_cast<const Type*>(nullptr));                       \
        ::tdm::command_catalog::TypeDescription d;                                             \
        d.name = #Type;                                                                        \
        d.docs = ::tdm::command_catalog::stored_doc(docs.type);                                \
        d.kind = "record";                                                                     \
        TDM_FOR_EACH(TDM_RECORD_DESCRIBE, Type, __VA_ARGS__)                                   \
        r.finish(std::move(d));                                                                \
    }

// The documentation of a record or enumeration, as the catalogue shows it:
//   TDM_DOCS(CustomerFilter, "How the customer list is filtered.",
//            {"onlyDue", "Only customers who owe money."}, {"q", "Name, phone or number plate."})
// The second argument is the type's own text (may be empty); then {key, text} pairs for fields or
// variants. Texts are written without a leading blank.
#define TDM_DOCS(Type, type_doc, ...)                                                  \
    inline const ::tdm::command_catalog::RecordDocs& wire_docs(const Type*) {          \
        static const ::tdm::command_catalog::RecordDocs docs{type_doc, {__VA_ARGS__}}; \
        return docs;                                                                   \
    }

#define TDM_OPTIONAL_KEY_TEST(Type, k) \
    if (key == k) return true;
#define TDM_OPTIONAL_KEYS(Type, ...)                                   \
    inline bool wire_optional_key(const Type*, std::string_view key) { \
        TDM_FOR_EACH(TDM_OPTIONAL_KEY_TEST, Type, __VA_ARGS__)         \
        return false;                                                  \
    }

#define TDM_ENUM_WRITE(Type, e) \
    case Type::e:               \
        return #e;
#define TDM_ENUM_LIST(Type, e) expected += (expected.empty() ? "`" : ", `") + std::string(#e) + "`";
#define TDM_ENUM_DESCRIBE(Type, e) d.variants.push_back({#e, ::tdm::wire::member_doc(docs, #e), false, {}});

#define TDM_ENUM(Type, ...)                                                           \
    inline const char* to_text(Type v) {                                              \
        switch (v) { TDM_FOR_EACH(TDM_ENUM_WRITE, Type, __VA_ARGS__) }                \
        return "";                                                                    \
    }                                                                                 \
    inline bool from_text(std::string_view text, Type& out) {                         \
        TDM_FOR_EACH(TDM_ENUM_READ_BOOL, Type, __VA_ARGS__)                           \
        return false;                                                                 \
    }                                                                                 \
    inline std::string wire_read(const ::tdm::Json& j, Type& out) {                   \
        if (!j.is_string()) return ::tdm::wire::invalid_type(j, "enum " #Type);       \
        if (from_text(j.get_ref<const std::string&>(), out)) return {};               \
        std::string expected;                                                         \
        TDM_FOR_EACH(TDM_ENUM_LIST, Type, __VA_ARGS__)                                \
        return "unknown variant " + j.dump() + ", expected one of " + expected;       \
    }                                                                                 \
    inline ::tdm::Json wire_write(const Type& v) { return to_text(v); }               \
    inline std::string wire_name(const Type*) { return #Type; }                       \
    inline void wire_describe(::tdm::command_catalog::TypeRegistry& r, const Type*) { \
        if (!r.reserve(#Type)) return;                                                \
        using ::tdm::wire::wire_docs;                                                 \
        const auto& docs = wire_docs(static_cast<const Type*>(nullptr));              \
        ::tdm::command_catalog::TypeDescription d;                                    \
        d.name = #Type;                                                               \
        d.docs = ::tdm::command_catalog::stored_doc(docs.type);                       \
        d.kind = "enum";                                                              \
        d.repr = "external";                                                          \
        TDM_FOR_EACH(TDM_ENUM_DESCRIBE, Type, __VA_ARGS__)                            \
        r.finish(std::move(d));                                                       \
    }

#define TDM_ENUM_READ_BOOL(Type, e) \
    if (text == #e) {               \
        out = Type::e;              \
        return true;                \
    }
