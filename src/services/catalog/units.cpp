/*
 * Creates or updates one unit and records the change in the audit log. save_unit first looks up
 * who holds the code, then for an update lets check_unit_change fetch the stored row and refuse a
 * forbidden switch, then writes the row and last the audit entry. The stored row becomes the
 * `before` of both the result and the entry, so it has to be read ahead of the write.
 */
#include "services/catalog/units.h"

#include <algorithm>

#include "core/wire.h"
#include "db/contracts.h"
#include "services/audit.h"

namespace tdm::catalog {

namespace {

// The stored row of an update, with the guards on switching off and making whole.
Result<repo::UnitRow> check_unit_change(db::Db& db, std::int64_t id, const UnitValues& unit) {
    auto rows = TRY(repo::list_unit_rows(db));
    auto it = std::find_if(rows.begin(), rows.end(), [&](const repo::UnitRow& r) { return r.id == id; });
    if (it == rows.end()) return AppError::not_found();
    // Only the change from active to inactive is guarded: a unit already inactive can be renamed
    // while in use, and the usage query does not run for it.
    if (it->isActive && !unit.isActive && TRY(repo::unit_in_use(db, id))) {
        return AppError::validation("errors.unitInUse");
    }
    if (it->isFractional && !unit.isFractional && TRY(repo::unit_has_part_stock(db, id))) {
        return AppError::validation("errors.unitFractionalInUse");
    }
    return *it;
}

Json unit_after(const UnitValues& unit) {
    return Json{{"code", unit.code},
                {"name", unit.name},
                {"isFractional", unit.isFractional},
                {"isActive", unit.isActive}};
}

}  // namespace

Result<SavedUnit> save_unit(db::Db& db, std::optional<std::int64_t> id, const UnitValues& unit, const std::string& at,
                            std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto holder = TRY(repo::unit_id_by_code(db, unit.code));
    // An update that keeps its own code passes: for id 5 with holder 5 the ids match. A create has
    // no id, so any holder refuses it.
    if (holder && (!id || *holder != *id)) return AppError::validation("errors.unitTaken");
    SavedUnit saved;
    if (id) {
        auto before = TRY(check_unit_change(db, *id, unit));
        TRY(repo::update_unit(db, *id, unit.code, unit.name, unit.isFractional, unit.isActive, at));
        saved = SavedUnit{*id, std::move(before)};
    } else {
        saved = SavedUnit{TRY(repo::insert_unit(db, unit.code, unit.name, unit.isFractional, unit.isActive, at)),
                          std::nullopt};
    }
    audit::AuditEntry entry{id ? "update" : "create", "unit", saved.id, std::nullopt, unit_after(unit), std::nullopt};
    if (saved.before) entry.before = wire::write(*saved.before);
    TRY(audit::write_audit(db, at, user_id, entry));
    return saved;
}

}  // namespace tdm::catalog
