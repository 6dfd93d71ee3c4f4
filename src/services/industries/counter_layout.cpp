/*
 * Tests the modules in order of precedence, so a shop with both vehicles and quick sale gets
 * service.
 */
#include "services/industries/counter_layout.h"

namespace tdm::industries {

PosLayout counter_layout(const modules::ModuleSet& on, const IndustryProfile& profile) {
    if (on.count(Module::vehicles)) return PosLayout::service;
    if (on.count(Module::quick_sale)) return PosLayout::retail;
    return profile.layout;
}

}  // namespace tdm::industries
