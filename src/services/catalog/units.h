// Units of measure: unique codes, and the guards on switching off a unit that is in use or making
// whole a unit that holds part quantities.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/categories.h"

namespace tdm::catalog {

// What a unit is saved as; code and name already checked for their form.
struct UnitValues {
    std::string code;
    std::string name;
    bool isFractional = false;
    bool isActive = true;
};

struct SavedUnit {
    std::int64_t id = 0;
    std::optional<repo::UnitRow> before;  // none for a new unit
};

// No id creates a unit; an id changes that one, else NotFound. "errors.unitTaken" when another
// unit holds the code (ignoring case), "errors.unitInUse" when switching off a unit in use,
// "errors.unitFractionalInUse" when making whole a unit that holds part quantities. Writes one
// "create" or "update" audit entry.
Result<SavedUnit> save_unit(db::Db& db, std::optional<std::int64_t> id, const UnitValues& unit, const std::string& at,
                            std::int64_t user_id);

}  // namespace tdm::catalog
