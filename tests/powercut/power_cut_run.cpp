/*
 * Runs a scripted shop workload against a disk that loses power at a chosen operation, then starts
 * what survived and compares it with what the program had answered. The constructor builds a
 * template shop and runs the workload uncut to learn how many disk operations it takes. A cut
 * copies the template, runs the same workload on a dying disk, has the disk write its surviving
 * files to a second folder and checks those. The workload hands its answers to the check in a Day,
 * so only answered work is held against the shop. Construction must come first, since the cut
 * point is drawn from the operation count and the workload uses the template's row ids.
 */
#include "powercut/power_cut_run.h"

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

#include "commands/dispatcher.h"
#include "powercut/power_cut_disk.h"
#include "services/app_state.h"
#include "services/backup/inspect.h"
#include "services/backup/schedule.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/stock.h"
#include "startup/open_shop.h"
#include "util/json.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenedAt = "2026-10-09T08:15:00.000Z";
// The same day as in kOpenedAt; the opening stock is booked on it, so change the two together.
constexpr const char* kBusinessDate = "2026-10-09";
constexpr Instant kOneDay = 24LL * 60 * 60 * 1000;
// Used both to draft a sale and to check it: a whole sale must have this many item rows and as
// many stock movements.
constexpr int kLinesPerSale = 2;
constexpr const char* kBranchFile = "to-branch-2.json";

// Template, workload and check each own a Clock and start it from this instant. A frozen clock
// moves only where the code here sets it, which keeps the times alike from run to run.
void open_the_day(Clock& clock) { clock.freeze(*parse_instant(kOpenedAt)); }

void sign_in(AppState& state, std::int64_t admin) {
    // Sets the session directly, with no PIN entered, so commands run as the admin whatever secret
    // the user row holds.
    state.set_session(Session{UserPublic{admin, "owner", "owner", Role::admin, AuthKind::pin}, state.now()});
}

template <typename... Args>
std::int64_t insert(AppState& state, std::string_view sql, const Args&... args) {
    // Held until the function returns, so the id read at the end belongs to this insert.
    auto conn = state.lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    auto r = conn->run(sql, args...);
    if (!r) throw std::runtime_error("preparing the shop: " + r.error().display());
    return conn->last_insert_id();
}

// A failed query and an absent value both come back as nullopt. The checks turn that into 0, so a
// count that cannot be read shows up as missing rows.
template <typename... Args>
std::optional<std::int64_t> number(AppState& state, std::string_view sql, const Args&... args) {
    auto conn = state.lock_db();
    auto r = conn->query_int(sql, args...);
    if (!r || !*r) return std::nullopt;
    return **r;
}

// The draft depends only on n, so a run repeats exactly. With four variants, n = 3 takes variants
// 3 and 0 (4 % 4), quantities 1000 and 2000, and a unit price of 25300. The list of variants must
// not be empty, because its size is the divisor.
Json sale_draft(std::int64_t customer, const std::vector<std::int64_t>& variants, int n) {
    Json lines = Json::array();
    for (int i = 0; i < kLinesPerSale; ++i) {
        lines.push_back({{"kind", "product"},
                         {"variantId", variants[(n + i) % variants.size()]},
                         {"qtyMilli", 1000 + 1000 * i},
                         {"unitPricePaisa", 25000 + 100 * n},
                         {"lineDiscountPaisa", 0}});
    }
    // Sales 0, 3, 6 and so on name the customer; the others are walk-ins. The payment list stays
    // empty and payInFull is set, yet check_sales expects at least one payment row.
    return {{"layout", "retail"},
            {"customerId", n % 3 == 0 ? Json(customer) : Json(nullptr)},
            {"walkinName", ""},
            {"walkinPhone", ""},
            {"gstInvoice", false},
            {"gstInvoiceNo", ""},
            {"lines", lines},
            {"invoiceDiscountKind", "none"},
            {"invoiceDiscountValue", 0},
            {"serviceChargesPaisa", 0},
            {"shippingPaisa", 0},
            {"payments", Json::array()},
            {"payInFull", true},
            {"collectPreviousPaisa", 0},
            {"serviceMen", Json::array()},
            {"additionalText", ""},
            {"notes", ""}};
}

}  // namespace

// template_ is built from base_, which works because base_ is declared first in the class. The
// template is prepared before a PowerCutDisk exists, so its writes are not part of the count.
PowerCutShop::PowerCutShop(fs::path base) : base_(std::move(base)), template_(base_ / "template") {
    log::init({}, /*console=*/false);
    PowerCutDisk::install_vfs();
    prepare_template();
    // The day's start makes the backups folder again, so a cut can fall before it is on disk.
    fs::remove_all(template_ / "data" / "backups");
    // Zero stands for a run without a cut; cut() draws its point from 1 upwards and so never asks
    // for it.
    PowerCutDisk disk(0);
    const fs::path folder = base_ / "uncut";
    fs::copy(template_, folder, fs::copy_options::recursive);
    work(folder, uncut_faults_);
    // Read after work() has returned and its AppState is gone, so whatever closing the shop writes
    // is counted too.
    operations_ = disk.operations();
    fs::remove_all(folder);
}

// Fills the template through its own AppState, which closes on return, before the folder is
// copied. The ids kept in the members stay valid in the copies because those start from the same
// database.
void PowerCutShop::prepare_template() {
    Clock clock;
    open_the_day(clock);
    auto opened = init_app_state(template_ / "data", kAppVersion, clock);
    if (!opened) throw std::runtime_error("preparing the shop: " + opened.error().display());
    AppState& state = **opened;
    const std::string at = kOpenedAt;
    admin_ = insert(state,
                    "INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
                    "VALUES (?1, 'owner', 'owner', 'admin', 'pin', 'not-a-hash', ?2, ?2)",
                    new_ulid(clock.now()), at);
    insert(state, "INSERT INTO user_permissions (user_id, updated_at) VALUES (?1, ?2)", admin_, at);
    customer_ = insert(state,
                       "INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at) "
                       "VALUES (?1, 'Bilal', '03009876543', '03009876543', ?2, ?2)",
                       new_ulid(clock.now()), at);
    // Relies on a freshly made database already having a default warehouse.
    const std::int64_t warehouse = *number(state, "SELECT id FROM warehouses WHERE is_default = 1");
    // Having more variants than lines per sale keeps one variant from appearing twice in a sale.
    for (const char* name : {"Oil 4L", "Air filter", "Brake pads", "Spark plug"}) {
        const auto product = insert(state,
                                    "INSERT INTO products (uuid, kind, name, code, unit_id, created_at, updated_at) "
                                    "VALUES (?1, 'stock', ?2, ?2, (SELECT id FROM units WHERE code = 'pcs'), ?3, ?3)",
                                    new_ulid(clock.now()), std::string(name), at);
        const auto variant = insert(state,
                                    "INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, "
                                    "cost_paisa, created_at, updated_at) VALUES (?1, ?2, 1, 25000, 15000, ?3, ?3)",
                                    new_ulid(clock.now()), product, at);
        stock::StockMovement m;
        m.variant_id = variant;
        m.warehouse_id = warehouse;
        m.kind = stock::MovementKind::opening;
        // Far more than the workload can use: 17 sales of at most 2000 of a variant, plus a
        // transfer of 3000, come to at most 37,000.
        m.qty_milli = 1'000'000;
        m.source_type = stock::SourceType::adjustment;
        m.user_id = admin_;
        m.at = at;
        m.business_date = kBusinessDate;
        // Locked only after the two inserts, which take the lock themselves, and released at the
        // end of each pass.
        auto conn = state.lock_db();
        auto tx = db::WriteTx::begin(*conn);
        if (!tx) throw std::runtime_error("preparing the shop: " + tx.error().display());
        if (auto r = stock::apply_stock_movement(*conn, m, true); !r) {
            throw std::runtime_error("preparing the shop: " + r.error().display());
        }
        if (auto r = tx->commit(); !r) throw std::runtime_error("preparing the shop: " + r.error().display());
        variants_.push_back(variant);
    }
}

// An entry goes into the Day only after its command has answered. A command the cut interrupts
// therefore leaves no claim for check() to enforce.
PowerCutShop::Day PowerCutShop::work(const fs::path& folder, std::vector<std::string>& faults) {
    Day day;
    {
        // The inner block closes the stream, so the file is flushed before import_customers reads
        // it.
        std::ofstream csv(folder / "people.csv");
        csv << "name,phone\nAsif Ali,03001112223\nNadia Khan,03214445556\nUsman Tariq,03337778889\n";
    }
    Clock clock;
    open_the_day(clock);
    // Started as the program starts at the counter: the backup that falls due is left to the
    // background thread, whose first step (at low priority) runs below after the first sales, on
    // this thread, so that a seed always cuts at one point.
    auto opened = init_app_state(folder / "data", kAppVersion, clock, StartBackup::on_background_thread);
    // A cut during the start also ends here, with an empty Day; cut() drops the message when the
    // disk is dead.
    if (!opened) {
        faults.push_back("start on a live disk: " + opened.error().display());
        return day;
    }
    AppState& state = **opened;
    sign_in(state, admin_);
    // Stands in for the background thread's first step. It has to run before listed(), which notes
    // the names that must survive.
    auto start_backup = [&] {
        auto copied = backup::maybe_scheduled_backup(state, state.now(), backup::CopyCheck::later);
        if (!copied) faults.push_back("the start's backup: " + copied.error().display());
        backup::name_unchecked_backups(state, [] { return false; });
        return static_cast<bool>(copied);
    };
    // Answers nothing once a command has failed (the disk is gone, or the workload is wrong).
    auto run = [&](const char* name, const Json& args) -> std::optional<Json> {
        auto reply = commands::invoke_dispatcher(&state, name, args);
        if (reply.outcome == commands::Outcome::ok) return reply.body;
        faults.push_back(std::string(name) + " answered " + reply.body.dump());
        return std::nullopt;
    };
    // Shared by the sales calls, so drafts run on from one to the next: the first two calls use 0
    // to 3, the third 4 to 6.
    int n = 0;
    auto sales = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            auto view = run("save_invoice", {{"draft", sale_draft(customer_, variants_, n)}});
            if (!view) return false;
            Answered sale{(*view)["invoice"].value("id", std::int64_t{0}), {}};
            auto conn = state.lock_db();
            if (auto no = conn->query_text("SELECT invoice_no FROM invoices WHERE id = ?1", sale.id); no && *no) {
                sale.number = **no;
            }
            day.sales.push_back(sale);
            // Gives successive sales different times. The 13 sales of the first day move the clock
            // from 08:15:00 to 08:24:45.
            clock.freeze(clock.now() + 45'000);
        }
        return true;
    };
    // The file goes beside the data folder, under the name check_transfer later looks for.
    auto transfer = [&] {
        const Json args{{"branch", "Branch 2"},
                        {"input",
                         {{"lines",
                           Json::array(
                               {{{"variantId", variants_[1]}, {"qtyMilli", 3000}, {"serials", Json::array()}}})},
                          {"notes", ""}}},
                        {"path", (folder / kBranchFile).string()}};
        return day.transfer = run("export_branch_transfer", args).has_value();
    };
    std::string backup_path;
    auto backup = [&] {
        auto answer = run("backup_now", {});
        if (!answer) return false;
        backup_path = answer->get<std::string>();
        // Only the file name is kept, because the check runs in another folder than the workload.
        // The full path serves the restore within this run.
        day.backups.push_back(fs::path(backup_path).filename().string());
        // Marks how many sales a restore of this backup must bring back: 2 + 2 + 3 + 3 = 10 when
        // the steps before it succeeded.
        day.sales_in_backup = day.sales.size();
        return true;
    };
    // Every backup the list showed must outlive the cut.
    auto listed = [&] {
        auto answer = run("list_backups", Json::object());
        if (!answer) return false;
        for (const auto& info : (*answer)["backups"]) day.backups.push_back(info.value("fileName", ""));
        return true;
    };
    // The && chain stops at the first step that fails, so nothing more is attempted once the power
    // is gone. The transfer comes before the backup, so the backup includes its booking, and the
    // three sales after the backup are ones a restore must drop.
    const bool whole = sales(2) && start_backup() && listed() && sales(2) &&
                       run("import_customers", {{"path", (folder / "people.csv").string()}}) && sales(3) &&
                       transfer() && sales(3) && backup() && sales(3) &&
                       run("close_day", {{"input", {{"countedPaisa", 0}, {"note", ""}}}});
    if (whole) {
        // The second day runs only if the first was answered in full. The session carries its
        // sign-in time, so it is renewed after the clock moves.
        clock.freeze(clock.now() + kOneDay);
        sign_in(state, admin_);
        if (sales(4)) day.restore = run("restore_backup", {{"path", backup_path}}).has_value();
    }
    return day;
}

CutOutcome PowerCutShop::cut(std::uint64_t seed) {
    CutOutcome outcome;
    outcome.seed = seed;
    // One generator draws the cut point and then drives the survivors, so a seed repeats both.
    // With 1000 operations the point lies in 1 to 1050, and 1001 to 1050 fall after the workload.
    std::mt19937_64 rng(seed);
    // One cut in about twenty falls after the whole workload was answered.
    outcome.cut_after = 1 + rng() % (operations_ + operations_ / 20);
    const fs::path folder = base_ / ("cut-" + std::to_string(seed));
    const fs::path before = folder / "before";
    const fs::path after = folder / "after";
    // The folder for the survivors must exist before the disk writes into it.
    fs::create_directories(after);
    fs::copy(template_, before, fs::copy_options::recursive);
    Day day;
    {
        // The block ends the simulated disk before check() runs, so the surviving shop is started
        // without a second cut.
        PowerCutDisk disk(outcome.cut_after);
        std::vector<std::string> failed_commands;
        day = work(before, failed_commands);
        // On a dead disk failed commands are expected and dropped; on a live one they are faults
        // of the workload itself.
        if (!disk.dead()) {
            for (auto& f : failed_commands) outcome.faults.push_back("before the cut: " + f);
        }
        // Also called when the disk outlived the workload, so even then the checked files are what
        // the disk kept, not a plain copy.
        disk.survivors(before, after, rng);
    }
    // Set before check(), which lowers it to the sales in the backup when a restore was applied.
    outcome.sales_answered = static_cast<int>(day.sales.size());
    check(after, day, outcome);
    fs::remove_all(folder);
    return outcome;
}

void PowerCutShop::check(const fs::path& folder, const Day& day, CutOutcome& outcome) {
    auto fault = [&](std::string what) { outcome.faults.push_back(std::move(what)); };
    Clock clock;
    open_the_day(clock);
    // Later than anything the workload stamped: its clock ends one day and 12 min 45 s after
    // opening (17 sales of 45 s).
    clock.freeze(clock.now() + 2 * kOneDay);
    auto opened = init_app_state(folder / "data", kAppVersion, clock);
    if (!opened) {
        // A refusal is an allowed result, not a fault, and ends the check because there is no open
        // shop to query.
        outcome.refused = true;
        outcome.refusal = opened.error().display();
        return;
    }
    AppState& state = **opened;
    {
        auto conn = state.lock_db();
        auto verdict = conn->query_text("PRAGMA integrity_check");
        // SQLite answers a single "ok" for a sound file. Anything else, a failed query included,
        // stops here, since later counts would mean little on a damaged file.
        if (!verdict || verdict->value_or("") != "ok") {
            fault("integrity_check: " + (verdict ? verdict->value_or("(nothing)") : verdict.error().display()));
            return;
        }
    }
    sign_in(state, admin_);
    auto integrity = commands::invoke_dispatcher(&state, "check_integrity", Json::object());
    // The order matters: the audit part of the reply is looked up only once the command has
    // succeeded and reported the database as good.
    if (integrity.outcome != commands::Outcome::ok || integrity.body.value("databaseOk", false) != true ||
        integrity.body["audit"].value("ok", false) != true) {
        fault("check_integrity answered " + integrity.body.dump());
    }
    // A restore staged whole is applied at this start; one the program answered for must be.
    outcome.restored = number(state, "SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'").value_or(0) > 0;
    // The reverse is no fault: the cut can fall after the restore was staged but before it was
    // answered.
    if (day.restore && !outcome.restored) fault("the answered restore was not applied at the start");
    if (outcome.restored) {
        // Sales made after the backup are rightly gone. With 17 answered and 10 in the backup,
        // only the first 10 are checked and counted.
        const std::vector<Answered> kept(day.sales.begin(), day.sales.begin() + day.sales_in_backup);
        check_sales(state, kept, outcome);
        outcome.sales_answered = static_cast<int>(kept.size());
    } else {
        check_sales(state, day.sales, outcome);
    }
    check_backups(state, day, outcome);
    check_transfer(state, folder, day, outcome);
}

// Checks the sales one by one for their rows, then the whole list of invoice numbers for order and
// gaps. A sale counts as checked only when its rows are complete.
void PowerCutShop::check_sales(AppState& state, const std::vector<Answered>& sales, CutOutcome& outcome) {
    auto fault = [&](std::string what) { outcome.faults.push_back(std::move(what)); };
    for (const auto& sale : sales) {
        const std::string which = "answered sale " + std::to_string(sale.id) + " (" + sale.number + ")";
        auto stored =
            number(state, "SELECT COUNT(*) FROM invoices WHERE id = ?1 AND invoice_no = ?2", sale.id, sale.number);
        if (stored.value_or(0) != 1) {
            fault(which + " is missing");
            // Skips the row counts, which would only report the same loss again.
            continue;
        }
        auto lines = number(state, "SELECT COUNT(*) FROM invoice_items WHERE invoice_id = ?1", sale.id);
        auto payments = number(state, "SELECT COUNT(*) FROM invoice_payments WHERE invoice_id = ?1", sale.id);
        // The kind is part of the filter because a source_id alone could also match a movement of
        // another kind.
        auto moves =
            number(state, "SELECT COUNT(*) FROM inventory_log WHERE kind = 'sale' AND source_id = ?1", sale.id);
        if (lines.value_or(0) != kLinesPerSale) fault(which + " has " + std::to_string(lines.value_or(0)) + " lines");
        if (payments.value_or(0) < 1) fault(which + " has no payment");
        if (moves.value_or(0) != kLinesPerSale) {
            fault(which + " has " + std::to_string(moves.value_or(0)) + " stock movements");
        }
        if (lines.value_or(0) == kLinesPerSale && payments.value_or(0) >= 1 && moves.value_or(0) == kLinesPerSale) {
            ++outcome.sales_checked;
        }
    }
    // The stored numbers in order begin with the answered ones; at most the one sale whose answer
    // the cut swallowed may follow.
    std::vector<std::string> stored;
    {
        auto conn = state.lock_db();
        // Fetches the numbers as one text, one per line. With no invoices group_concat gives NULL,
        // and the list stays empty.
        auto joined = conn->query_text(
            "SELECT group_concat(invoice_no, char(10)) FROM (SELECT invoice_no FROM invoices ORDER BY id)");
        std::istringstream rows(joined && *joined ? **joined : std::string());
        for (std::string row; std::getline(rows, row);) stored.push_back(row);
    }
    // With 7 answered sales, 7 or 8 stored numbers pass and 6 or 9 fail. The size test comes first
    // and keeps stored[i] in range in the loop below.
    bool prefix = stored.size() >= sales.size() && stored.size() <= sales.size() + 1;
    for (std::size_t i = 0; prefix && i < sales.size(); ++i) prefix = stored[i] == sales[i].number;
    if (!prefix) {
        std::string list;
        for (const auto& s : stored) list += s + " ";
        fault("invoice numbers after the cut: " + list + "for " + std::to_string(sales.size()) + " answered");
    }
}

// Inspects each listed file, then looks for the names noted before the cut. An extra backup in the
// list is accepted as long as it is sound.
void PowerCutShop::check_backups(AppState& state, const Day& day, CutOutcome& outcome) {
    auto listed = commands::invoke_dispatcher(&state, "list_backups", Json::object());
    if (listed.outcome != commands::Outcome::ok) {
        outcome.faults.push_back("list_backups answered " + listed.body.dump());
        return;
    }
    std::set<std::string> names;
    for (const auto& info : listed.body["backups"]) {
        const std::string name = info.value("fileName", "");
        // Added before the inspection, so an unsound backup is reported once and not also as
        // unlisted.
        names.insert(name);
        if (auto sound = backup::inspect_backup_file(info.value("path", ""), state.now()); !sound) {
            outcome.faults.push_back("listed backup " + name + " is unsound: " + sound.error().display());
        } else {
            ++outcome.backups_checked;
        }
    }
    for (const auto& name : day.backups) {
        if (!names.contains(name)) outcome.faults.push_back("the answered backup " + name + " is not listed");
    }
}

// A booked transfer has its file, whole and naming it; a file without a booking is left only by
// an export the cut cut short (the file is placed before the commit).
void PowerCutShop::check_transfer(AppState& state, const fs::path& folder, const Day& day, CutOutcome& outcome) {
    auto fault = [&](std::string what) { outcome.faults.push_back(std::move(what)); };
    std::optional<std::string> booked;
    {
        auto conn = state.lock_db();
        // The workload exports a single transfer, so the first row is the one to compare.
        auto id = conn->query_text("SELECT file_id FROM stock_transfers WHERE kind = 'branch_out'");
        if (id && *id) booked = **id;
    }
    const fs::path path = folder / kBranchFile;
    std::error_code ec;
    // With the error code given, a failed lookup reads as not placed instead of throwing.
    const bool placed = fs::exists(path, ec);
    if (day.transfer && !booked) fault("the answered transfer is not booked");
    if (!placed) {
        // Neither file nor booking is fine: the cut came before the export got that far.
        if (booked) fault("the booked transfer " + *booked + " has no branch file");
        return;
    }
    // Read even without a booking, because a file found under its final name must be whole however
    // far the export got.
    auto file = stock::read_transfer_file(path.string());
    if (!file) {
        fault("the branch file is not whole: " + file.error().display());
        return;
    }
    if (booked && file->fileId != *booked) fault("the branch file names " + file->fileId + ", booked " + *booked);
    if (!booked && day.transfer) fault("a branch file of an answered transfer without its booking");
    ++outcome.transfers_checked;
}

}  // namespace tdm::testing
