// Strict reading and writing of values on the wire, and their catalogue type names.
//
// Reading follows the command-argument rules everywhere: whole numbers only (12.5 and 2.0 are
// refused, so is "12"), within the width of the target; null only where the type is nullable;
// records by their camelCase keys, enumerations by their snake_case names. A reader returns an
// empty string on success or the description of the first fault.
//
// Records are declared with TDM_RECORD (record.h), enumerations with TDM_ENUM; both plug
// into the templates below through the WireTraits specialisations those macros generate.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/type_registry.h"
#include "util/json.h"

namespace tdm::wire {

// Records and enumerations: the functions that TDM_RECORD and TDM_ENUM define beside the type,
// found by argument-dependent lookup.
template <typename T, typename Enable = void>
struct WireTraits {
    static std::string read(const Json& v, T& out) { return wire_read(v, out); }
    static Json write(const T& v) { return wire_write(v); }
    static std::string name() { return wire_name(static_cast<const T*>(nullptr)); }
    static void describe(command_catalog::TypeRegistry& r) { wire_describe(r, static_cast<const T*>(nullptr)); }
};

// A record's or enumeration's documentation; types that have some declare it with TDM_DOCS.
inline const command_catalog::RecordDocs& wire_docs(const void*) {
    static const command_catalog::RecordDocs none;
    return none;
}
inline std::string member_doc(const command_catalog::RecordDocs& docs, std::string_view key) {
    auto it = docs.members.find(key);
    return it == docs.members.end() ? std::string() : command_catalog::stored_doc(it->second);
}

// A record's keys that may be left out (the reader keeps the field's default). Records that
// have such keys declare them with TDM_OPTIONAL_KEYS.
inline bool wire_optional_key(const void*, std::string_view) { return false; }

// Describes a JSON value's kind for fault texts ("a string", "a floating point number", ...).
std::string describe_kind(const Json& value);
std::string invalid_type(const Json& value, const char* expected);

template <typename T>
std::string read(const Json& value, T& out) {
    return WireTraits<T>::read(value, out);
}
template <typename T>
Json write(const T& value) {
    return WireTraits<T>::write(value);
}
template <typename T>
std::string type_name() {
    return WireTraits<T>::name();
}
// Registers T (and every type it reaches) in the catalogue.
template <typename T>
void describe(command_catalog::TypeRegistry& registry) {
    WireTraits<T>::describe(registry);
}

template <typename Int>
std::string read_whole(const Json& value, Int& out, const char* expected) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
                return "invalid value: integer `" + std::to_string(v) + "`, expected " + expected;
            }
            out = static_cast<Int>(v);
            return {};
        }
        auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
            return "invalid value: integer `" + std::to_string(v) + "`, expected " + expected;
        }
        out = static_cast<Int>(v);
        return {};
    }
    return invalid_type(value, expected);
}

template <>
struct WireTraits<std::int64_t> {
    static std::string read(const Json& v, std::int64_t& out) { return read_whole(v, out, "i64"); }
    static Json write(std::int64_t v) { return v; }
    static std::string name() { return "i64"; }
    static void describe(command_catalog::TypeRegistry&) {}
};
template <>
struct WireTraits<std::int32_t> {
    static std::string read(const Json& v, std::int32_t& out) { return read_whole(v, out, "i32"); }
    static Json write(std::int32_t v) { return v; }
    static std::string name() { return "i32"; }
    static void describe(command_catalog::TypeRegistry&) {}
};
template <>
struct WireTraits<bool> {
    static std::string read(const Json& v, bool& out) {
        if (!v.is_boolean()) return invalid_type(v, "a boolean");
        out = v.get<bool>();
        return {};
    }
    static Json write(bool v) { return v; }
    static std::string name() { return "bool"; }
    static void describe(command_catalog::TypeRegistry&) {}
};
template <>
struct WireTraits<std::string> {
    static std::string read(const Json& v, std::string& out) {
        if (!v.is_string()) return invalid_type(v, "a string");
        out = v.get<std::string>();
        return {};
    }
    static Json write(const std::string& v) { return v; }
    static std::string name() { return "String"; }
    static void describe(command_catalog::TypeRegistry&) {}
};
template <typename T>
struct WireTraits<std::optional<T>> {
    static std::string read(const Json& v, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        T inner{};
        auto err = WireTraits<T>::read(v, inner);
        if (err.empty()) out = std::move(inner);
        return err;
    }
    static Json write(const std::optional<T>& v) { return v ? WireTraits<T>::write(*v) : Json(nullptr); }
    static std::string name() { return WireTraits<T>::name() + "?"; }
    static void describe(command_catalog::TypeRegistry& r) { WireTraits<T>::describe(r); }
};
template <typename T>
struct WireTraits<std::vector<T>> {
    static std::string read(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        out.clear();
        out.reserve(v.size());
        for (const auto& element : v) {
            T item{};
            auto err = WireTraits<T>::read(element, item);
            if (!err.empty()) return err;
            out.push_back(std::move(item));
        }
        return {};
    }
    static Json write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& item : v) out.push_back(WireTraits<T>::write(item));
        return out;
    }
    static std::string name() { return WireTraits<T>::name() + "[]"; }
    static void describe(command_catalog::TypeRegistry& r) { WireTraits<T>::describe(r); }
};

template <typename T>
struct is_std_optional : std::false_type {};
template <typename T>
struct is_std_optional<std::optional<T>> : std::true_type {};

// A command that answers nothing.
struct Unit {};
template <>
struct WireTraits<Unit> {
    static std::string read(const Json&, Unit&) { return {}; }
    static Json write(const Unit&) { return nullptr; }
    static std::string name() { return "null"; }
    static void describe(command_catalog::TypeRegistry&) {}
};

// A value passed through as it came (records not declared yet, free-form payloads).
template <>
struct WireTraits<Json> {
    static std::string read(const Json& v, Json& out) {
        out = v;
        return {};
    }
    static Json write(const Json& v) { return v; }
    static std::string name() { return "unknown"; }
    static void describe(command_catalog::TypeRegistry&) {}
};

}  // namespace tdm::wire
