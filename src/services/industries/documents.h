// The built-in industry profile documents of each group, in the order of the setup wizard's cards;
// industry_documents() lists the automotive group first. The texts are profiles/<id>.toml, embedded at
// build time (cmake/embed_profiles.cmake) in the order of profiles/order.txt.
#pragma once

#include <vector>

#include "services/industries/industries.h"

namespace tdm::industries {

std::vector<IndustryDocument> automotive_documents();
std::vector<IndustryDocument> retail_documents();

}  // namespace tdm::industries
