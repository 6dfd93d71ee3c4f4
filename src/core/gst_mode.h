// How a GST invoice carries its tax: inside the prices, or added on top of them. The shop's
// setting, the bill being priced and the stored invoice all hold this one type; the database's
// text is read and written only in the record stores.
#pragma once

#include <string_view>

#include "core/record.h"

namespace tdm {

enum class GstMode { inclusive, exclusive };
TDM_ENUM(GstMode, inclusive, exclusive)

// A stored gst_mode: "exclusive" exactly; anything else is inclusive.
inline GstMode parse_gst_mode(std::string_view text) {
    return text == "exclusive" ? GstMode::exclusive : GstMode::inclusive;
}

}  // namespace tdm
