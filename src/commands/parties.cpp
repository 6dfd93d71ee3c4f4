// list_suppliers, save_supplier, delete_supplier, list_staff, save_staff.
#include "commands/parties.h"

#include <date/date.h>

#include <sstream>

#include "commands/command.h"
#include "commands/write.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "services/purchasing/staff.h"
#include "services/purchasing/suppliers.h"
#include "services/shop_country.h"

namespace tdm::commands::parties_commands {

namespace {

// Every text trimmed and within its limit, in field order; the phones in their stored form.
Result<repo::SupplierData> clean_supplier(const repo::SupplierData& in, bool pk) {
    // Starting from a copy means a field not named below passes through as sent. Each TRY returns
    // at once, so when several fields are bad only the first in this order is reported.
    repo::SupplierData out = in;
    // The one required field: the others use require_max_len, which lets an empty text through.
    out.companyName = TRY(require_text(in.companyName, text_limits::kSupplierCompanyName, "errors.nameRequired"));
    out.contactPerson = TRY(require_max_len(in.contactPerson, text_limits::kSupplierContactPerson));
    // The length limit applies to the number as typed, before it is normalized; the normalized
    // form is not measured again. Only the phone text of the result is kept.
    out.phone = phone::normalize_phone(TRY(require_max_len(in.phone, text_limits::kSupplierPhone)), pk).phone;
    out.phone2 = phone::normalize_phone(TRY(require_max_len(in.phone2, text_limits::kSupplierPhone)), pk).phone;
    out.email = TRY(require_max_len(in.email, text_limits::kSupplierEmail));
    out.address = TRY(require_max_len(in.address, text_limits::kSupplierAddress));
    out.city = TRY(require_max_len(in.city, text_limits::kSupplierCity));
    out.ntn = TRY(require_max_len(in.ntn, text_limits::kSupplierNtn));
    out.notes = TRY(require_max_len(in.notes, text_limits::kSupplierNotes));
    return out;
}

// A real calendar date written "YYYY-MM-DD" with nothing after it.
Result<void> check_joining_date(const std::optional<std::string>& text) {
    // No date at all is accepted. An empty string is not the same thing: it goes on to the parser,
    // fails there and gives "errors.dateFormat".
    if (!text) return {};
    std::istringstream in(*text);
    date::year_month_day ymd{};
    in >> date::parse("%Y-%m-%d", ymd);
    // Three ways to fail: text that does not fit the pattern, a day that does not exist such as
    // 2023-02-29, and leftover characters as in "2024-05-01x". The peek catches the last, because
    // parsing stops after the day without looking at what follows.
    if (in.fail() || !ymd.ok() || in.peek() != std::char_traits<char>::eof()) {
        return AppError::validation("errors.dateFormat");
    }
    // Success carries no value: the text is only checked, not rewritten, so the date is stored as
    // it was sent.
    return {};
}

// Cleans name, phone and ID number only. joiningDate rides along in the copy, so save_staff has to
// run check_joining_date itself before the data is saved.
Result<repo::StaffData> clean_staff(const repo::StaffData& in, bool pk) {
    repo::StaffData out = in;
    out.name = TRY(require_text(in.name, text_limits::kStaffName, "errors.nameRequired"));
    out.phone = phone::normalize_phone(TRY(require_max_len(in.phone, text_limits::kStaffPhone)), pk).phone;
    // As with the phones, the limit is on the typed text and the formatting comes after; pk picks
    // the formatting rule.
    out.cnic = phone::format_cnic(TRY(require_max_len(in.cnic, text_limits::kStaffIdNumber)), pk);
    return out;
}

}  // namespace

// The search text is checked before the connection is taken, so a refused search does not hold it.
Result<std::vector<repo::Supplier>> list_suppliers(AppState& state, std::string q, bool includeInactive) {
    TRY(require_search_text(q));
    auto conn = state.lock_db();
    return repo::list_supplier_rows(*conn, q, includeInactive);
}

Result<repo::Supplier> save_supplier(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                     repo::SupplierData input) {
    // Read before the write starts, because clean_supplier needs it to put both phone numbers in
    // their stored form.
    bool pk = TRY(phone::shop_is_pk_locked(state));
    repo::SupplierData data = TRY(clean_supplier(input, pk));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::Supplier> {
        // saved.id is used for the reload instead of id, which is empty when a supplier is being
        // created.
        const auto saved = TRY(purchasing::save_supplier(w.db, id, data, w.at, caller.user.id));
        return repo::load_supplier(w.db, saved.id);
    });
}

// Answers an empty Unit, so the page learns nothing about the list from the reply and has to read
// the suppliers again.
Result<wire::Unit> delete_supplier(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(purchasing::delete_supplier(w.db, id, why, w.at, caller.user.id));
        return wire::Unit{};
    });
}

Result<std::vector<repo::StaffMember>> list_staff(AppState& state, bool includeInactive) {
    auto conn = state.lock_db();
    return repo::list_staff_rows(*conn, includeInactive);
}

Result<std::vector<repo::StaffMember>> save_staff(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::StaffData input) {
    // The cheapest check goes first and needs no shop data; a bad date ends the call before the
    // country lookup and before any write.
    TRY(check_joining_date(input.joiningDate));
    bool pk = TRY(phone::shop_is_pk_locked(state));
    repo::StaffData data = TRY(clean_staff(input, pk));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::StaffMember>> {
        TRY(purchasing::save_staff(w.db, id, data, w.at, caller.user.id));
        // true asks for inactive members too. Otherwise someone just switched off by this very
        // save would be absent from the answer.
        return repo::list_staff_rows(w.db, true);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Saving and deleting a supplier hang on two different permissions, so a user may hold one
    // without the other. Staff changes need an admin, and they also touch "targets", which the
    // supplier commands do not.
    return {
        bind_command<&list_suppliers>("list_suppliers", kSession, {"q", "includeInactive"}).reads(),
        bind_command<&save_supplier>("save_supplier", needs(access::Permission::canAddInventory), {"id", "input"})
            .writing({"suppliers", "productLookups"}),
        bind_command<&delete_supplier>("delete_supplier", needs(access::Permission::canDeleteSupplier),
                                       {"id", "reason"})
            .writing({"suppliers", "productLookups"}),
        bind_command<&list_staff>("list_staff", kSession, {"includeInactive"}).reads(),
        bind_command<&save_staff>("save_staff", kAdmin, {"id", "input"}).writing({"staff", "posContext", "targets"}),
    };
}

}  // namespace tdm::commands::parties_commands
