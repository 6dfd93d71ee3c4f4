// Pictures of records (shop logo, product photos): how a form changes one, and the checked data
// URL it is stored from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"

namespace tdm {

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
void wire_describe(command_catalog::TypeRegistry& r, const ImageChange*);

inline constexpr std::size_t kMaxImageBytes = 524'288;

struct Image {
    std::vector<unsigned char> bytes;
    std::string mediaType;
};

// PNG, JPEG or WebP of at most 512 KiB, recognised from its bytes.
Result<Image> validate_image_data_url(std::string_view text);
std::string encode_image_data_url(const std::vector<unsigned char>& bytes, std::string_view media_type);

}  // namespace tdm
