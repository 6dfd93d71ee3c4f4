// Which counter screen the shop works at: the industry's own layout, unless a module asks for
// another.
#pragma once

#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::industries {

// Service-first when vehicles are on, barcode-first when quick sale is, else the industry's own.
PosLayout counter_layout(const modules::ModuleSet& on, const IndustryProfile& profile);

}  // namespace tdm::industries
