/*
 * Puts the option values that are filled in, in brackets, after the product's name.
 */
#include "core/variant_name.h"

#include "util/text.h"

namespace tdm {

std::string variant_display_name(const std::string& product_name, bool is_default, const std::string& option1,
                                 const std::string& option2) {
    // With one option empty, plain joining leaves the other without a stray slash.
    const std::string options =
        text::trim(!option1.empty() && !option2.empty() ? option1 + " / " + option2 : option1 + option2);
    if (is_default || options.empty()) return product_name;
    return product_name + " (" + options + ")";
}

}  // namespace tdm
