/*
 * Words the readers' type faults, setting the kind and value found against the type expected.
 */
#include "core/wire.h"

namespace tdm::wire {

std::string describe_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        // dump() keeps the point, so a refused 2.0 is not shown as 2.
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        // dump() adds the quotes itself: the text 12 gives string "12", not integer `12`.
        case Json::value_t::string: return "string " + value.dump();
        case Json::value_t::array: return "a sequence";
        case Json::value_t::object: return "a map";
        default: return "a value";
    }
}

std::string invalid_type(const Json& value, const char* expected) {
    return "invalid type: " + describe_kind(value) + ", expected " + expected;
}

}  // namespace tdm::wire
