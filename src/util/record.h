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
// any other member must be present unless listed with TDM_OPTIONAL_KEYS.
#pragma once

#include <string>
#include <string_view>

#include "catalog/type_registry.h"
#include "util/for_each.h"
#include "util/wire.h"

#define TDM_RECORD_READ(Type, f)                                                                   \
    {                                                                                              \
        auto it = j.find(#f);                                                                      \
        if (it == j.end()) {                                                                       \
            using ::tdm::wire::wire_optional_key;                                                  \
            if (!::tdm::wire::is_std_optional<decltype(out.f)>::value &&                           \
                !wire_optional_key(static_cast<const Type*>(nullptr), #f)) {                       \
                return "missing field `" #f "`";                                                   \
            }                                                                                      \
        } else {                                                                                   \
            auto err = ::tdm::wire::read(*it, out.f);                                              \
            if (!err.empty()) return err;                                                          \
        }                                                                                          \
    }

#define TDM_RECORD_WRITE(Type, f) j[#f] = ::tdm::wire::write(v.f);

#define TDM_RECORD_DESCRIBE(Type, f)                                                               \
    {                                                                                              \
        using ::tdm::wire::wire_optional_key;                                                      \
        ::tdm::wire::describe<decltype(Type::f)>(r);                                               \
        d.fields.push_back({#f, ::tdm::wire::type_name<decltype(Type::f)>(),                       \
                            wire_optional_key(static_cast<const Type*>(nullptr), #f), {}});        \
    }

#define TDM_RECORD(Type, ...)                                                                      \
    inline std::string wire_read(const ::tdm::Json& j, Type& out) {                                \
        if (!j.is_object()) return ::tdm::wire::invalid_type(j, "struct " #Type);                  \
        TDM_FOR_EACH(TDM_RECORD_READ, Type, __VA_ARGS__)                                           \
        return {};                                                                                 \
    }                                                                                              \
    inline ::tdm::Json wire_write(const Type& v) {                                                 \
        ::tdm::Json j = ::tdm::Json::object();                                                     \
        TDM_FOR_EACH(TDM_RECORD_WRITE, Type, __VA_ARGS__)                                          \
        return j;                                                                                  \
    }                                                                                              \
    inline std::string wire_name(const Type*) { return #Type; }                                    \
    inline void wire_describe(::tdm::catalog::TypeRegistry& r, const Type*) {                      \
        if (!r.reserve(#Type)) return;                                                             \
        ::tdm::catalog::TypeDescription d;                                                         \
        d.name = #Type;                                                                            \
        d.kind = "record";                                                                         \
        TDM_FOR_EACH(TDM_RECORD_DESCRIBE, Type, __VA_ARGS__)                                       \
        r.finish(std::move(d));                                                                    \
    }

#define TDM_OPTIONAL_KEY_TEST(Type, k) if (key == k) return true;
#define TDM_OPTIONAL_KEYS(Type, ...)                                                               \
    inline bool wire_optional_key(const Type*, std::string_view key) {                             \
        TDM_FOR_EACH(TDM_OPTIONAL_KEY_TEST, Type, __VA_ARGS__)                                     \
        return false;                                                                              \
    }

#define TDM_ENUM_READ(Type, e) if (text == #e) { out = Type::e; return {}; }
#define TDM_ENUM_WRITE(Type, e) case Type::e: return #e;
#define TDM_ENUM_LIST(Type, e) expected += (expected.empty() ? "`" : ", `") + std::string(#e) + "`";
#define TDM_ENUM_DESCRIBE(Type, e) d.variants.push_back({#e, {}, false, {}});

#define TDM_ENUM(Type, ...)                                                                        \
    inline const char* to_text(Type v) {                                                           \
        switch (v) { TDM_FOR_EACH(TDM_ENUM_WRITE, Type, __VA_ARGS__) }                             \
        return "";                                                                                 \
    }                                                                                              \
    inline bool from_text(std::string_view text, Type& out) {                                      \
        TDM_FOR_EACH(TDM_ENUM_READ_BOOL, Type, __VA_ARGS__)                                        \
        return false;                                                                              \
    }                                                                                              \
    inline std::string wire_read(const ::tdm::Json& j, Type& out) {                                \
        if (!j.is_string()) return ::tdm::wire::invalid_type(j, "enum " #Type);                    \
        if (from_text(j.get_ref<const std::string&>(), out)) return {};                            \
        std::string expected;                                                                      \
        TDM_FOR_EACH(TDM_ENUM_LIST, Type, __VA_ARGS__)                                             \
        return "unknown variant " + j.dump() + ", expected one of " + expected;                    \
    }                                                                                              \
    inline ::tdm::Json wire_write(const Type& v) { return to_text(v); }                            \
    inline std::string wire_name(const Type*) { return #Type; }                                    \
    inline void wire_describe(::tdm::catalog::TypeRegistry& r, const Type*) {                      \
        if (!r.reserve(#Type)) return;                                                             \
        ::tdm::catalog::TypeDescription d;                                                         \
        d.name = #Type;                                                                            \
        d.kind = "enum";                                                                           \
        d.repr = "external";                                                                       \
        TDM_FOR_EACH(TDM_ENUM_DESCRIBE, Type, __VA_ARGS__)                                         \
        r.finish(std::move(d));                                                                    \
    }

#define TDM_ENUM_READ_BOOL(Type, e) if (text == #e) { out = Type::e; return true; }
