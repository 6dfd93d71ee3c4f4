// The 21 module switches of the business profile.
#pragma once

#include "db/connection.h"
#include "result.h"
#include "util/record.h"

namespace tdm {

enum class Module {
    vehicles,
    service_due,
    services,
    job_cards,
    tyre_specs,
    part_numbers,
    wash_packages,
    loose_units,
    variants,
    batches_expiry,
    serials,
    quick_sale,
    loyalty,
    exchanges,
    coupons,
    commission,
    targets,
    credit,
    gst,
    purchase_orders,
    warehouses,
};
TDM_ENUM(Module, vehicles, service_due, services, job_cards, tyre_specs, part_numbers, wash_packages, loose_units,
         variants, batches_expiry, serials, quick_sale, loyalty, exchanges, coupons, commission, targets, credit, gst,
         purchase_orders, warehouses)

namespace modules {

// REQUIRES: connection locked.
Result<bool> is_module_on(db::Db& db, Module module);
// ModuleOff when the module is switched off.
Result<void> require_module(db::Db& db, Module module);

}  // namespace modules
}  // namespace tdm
