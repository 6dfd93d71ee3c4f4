// How a variant is named wherever it is printed or sold: its product's name, and for any variant
// but the default one its option values after it, so that "T-shirt (S / Red)" and
// "T-shirt (M / Red)" can be told apart on a bill and on a shelf label. A variant without option
// values is named as its product.
#pragma once

#include <string>

namespace tdm {

std::string variant_display_name(const std::string& product_name, bool is_default, const std::string& option1,
                                 const std::string& option2);

}  // namespace tdm
