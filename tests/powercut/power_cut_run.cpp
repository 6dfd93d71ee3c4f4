#include "powercut/power_cut_run.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "commands/dispatcher.h"
#include "lib.h"
#include "powercut/power_cut_vfs.h"
#include "services/app_state.h"
#include "services/stock/stock.h"
#include "util/json.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenedAt = "2026-10-09T08:15:00.000Z";
constexpr const char* kBusinessDate = "2026-10-09";
constexpr Instant kOneDay = 24LL * 60 * 60 * 1000;
constexpr int kLinesPerSale = 2;

void open_the_day(Clock& clock) { clock.freeze(*parse_instant(kOpenedAt)); }

void sign_in(AppState& state, std::int64_t admin) {
    state.set_session(Session{UserPublic{admin, "owner", "owner", Role::admin, AuthKind::pin}, state.now()});
}

template <typename... Args>
std::int64_t insert(AppState& state, std::string_view sql, const Args&... args) {
    auto conn = state.lock_db();
    auto r = conn->run(sql, args...);
    if (!r) throw std::runtime_error("preparing the shop: " + r.error().display());
    return conn->last_insert_id();
}

template <typename... Args>
std::optional<std::int64_t> number(AppState& state, std::string_view sql, const Args&... args) {
    auto conn = state.lock_db();
    auto r = conn->query_int(sql, args...);
    if (!r || !*r) return std::nullopt;
    return **r;
}

Json sale_draft(std::int64_t customer, const std::vector<std::int64_t>& variants, int n) {
    Json lines = Json::array();
    for (int i = 0; i < kLinesPerSale; ++i) {
        lines.push_back({{"kind", "product"},
                         {"variantId", variants[(n + i) % variants.size()]},
                         {"qtyMilli", 1000 + 1000 * i},
                         {"unitPricePaisa", 25000 + 100 * n},
                         {"lineDiscountPaisa", 0}});
    }
    return {{"layout", "retail"},  {"customerId", n % 3 == 0 ? Json(customer) : Json(nullptr)},
            {"walkinName", ""},    {"walkinPhone", ""},
            {"gstInvoice", false}, {"gstInvoiceNo", ""},
            {"lines", lines},      {"invoiceDiscountKind", "none"},
            {"invoiceDiscountValue", 0}, {"serviceChargesPaisa", 0},
            {"shippingPaisa", 0},  {"payments", Json::array()},
            {"payInFull", true},   {"collectPreviousPaisa", 0},
            {"serviceMen", Json::array()}, {"additionalText", ""},
            {"notes", ""}};
}

}  // namespace

PowerCutShop::PowerCutShop(fs::path base) : base_(std::move(base)), template_(base_ / "template") {
    log::init({}, /*console=*/false);
    prepare_template();
    PowerCutDisk disk(0);
    const fs::path folder = base_ / "uncut";
    fs::copy(template_, folder, fs::copy_options::recursive);
    work(folder, uncut_faults_);
    operations_ = disk.operations();
    fs::remove_all(folder);
}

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
    const std::int64_t warehouse = *number(state, "SELECT id FROM warehouses WHERE is_default = 1");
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
        m.qty_milli = 1'000'000;
        m.source_type = stock::SourceType::adjustment;
        m.user_id = admin_;
        m.at = at;
        m.business_date = kBusinessDate;
        auto conn = state.lock_db();
        if (auto r = stock::apply_stock_movement(*conn, m, true); !r) {
            throw std::runtime_error("preparing the shop: " + r.error().display());
        }
        variants_.push_back(variant);
    }
}

std::vector<PowerCutShop::Answered> PowerCutShop::work(const fs::path& folder, std::vector<std::string>& faults) {
    std::vector<Answered> answered;
    {
        std::ofstream csv(folder / "people.csv");
        csv << "name,phone\nAsif Ali,03001112223\nNadia Khan,03214445556\nUsman Tariq,03337778889\n";
    }
    Clock clock;
    open_the_day(clock);
    auto opened = init_app_state(folder / "data", kAppVersion, clock);
    if (!opened) {
        faults.push_back("start on a live disk: " + opened.error().display());
        return answered;
    }
    AppState& state = **opened;
    sign_in(state, admin_);
    // Answers false once a command has failed (the disk is gone, or the workload is wrong).
    auto run = [&](const char* name, const Json& args) -> std::optional<Json> {
        auto reply = commands::invoke_dispatcher(&state, name, args);
        if (reply.outcome == commands::Outcome::ok) return reply.body;
        faults.push_back(std::string(name) + " answered " + reply.body.dump());
        return std::nullopt;
    };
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
            answered.push_back(sale);
            clock.freeze(clock.now() + 45'000);
        }
        return true;
    };
    const Json transfer{{"branch", "Branch 2"},
                        {"input", {{"lines", Json::array({{{"variantId", variants_[1]}, {"qtyMilli", 3000},
                                                            {"serials", Json::array()}}})},
                                   {"notes", ""}}},
                        {"path", (folder / "to-branch-2.json").string()}};
    const bool whole = sales(4) && run("import_customers", {{"path", (folder / "people.csv").string()}}) &&
                       sales(3) && run("export_branch_transfer", transfer) && sales(3) && run("backup_now", {}) &&
                       sales(3) && run("close_day", {{"input", {{"countedPaisa", 0}, {"note", ""}}}});
    if (whole) {
        clock.freeze(clock.now() + kOneDay);
        sign_in(state, admin_);
        sales(4);
    }
    return answered;
}

CutOutcome PowerCutShop::cut(std::uint64_t seed) {
    CutOutcome outcome;
    outcome.seed = seed;
    std::mt19937_64 rng(seed);
    outcome.cut_after = 1 + rng() % operations_;
    const fs::path folder = base_ / ("cut-" + std::to_string(seed));
    const fs::path after = folder / "after" / "data";
    fs::copy(template_, folder, fs::copy_options::recursive);
    fs::create_directories(after);
    std::vector<Answered> sales;
    {
        PowerCutDisk disk(outcome.cut_after);
        std::vector<std::string> failed_commands;
        sales = work(folder, failed_commands);
        if (!disk.dead()) {
            for (auto& f : failed_commands) outcome.faults.push_back("before the cut: " + f);
        }
        disk.survivors(folder / "data", after, rng);
    }
    outcome.sales_answered = static_cast<int>(sales.size());
    check(after, sales, outcome);
    fs::remove_all(folder);
    return outcome;
}

void PowerCutShop::check(const fs::path& data, const std::vector<Answered>& sales, CutOutcome& outcome) {
    auto fault = [&](std::string what) { outcome.faults.push_back(std::move(what)); };
    Clock clock;
    open_the_day(clock);
    clock.freeze(clock.now() + 2 * kOneDay);
    auto opened = init_app_state(data, kAppVersion, clock);
    if (!opened) {
        outcome.refused = true;
        outcome.refusal = opened.error().display();
        return;
    }
    AppState& state = **opened;
    {
        auto conn = state.lock_db();
        auto verdict = conn->query_text("PRAGMA integrity_check");
        if (!verdict || verdict->value_or("") != "ok") {
            fault("integrity_check: " + (verdict ? verdict->value_or("(nothing)") : verdict.error().display()));
            return;
        }
    }
    sign_in(state, admin_);
    auto integrity = commands::invoke_dispatcher(&state, "check_integrity", Json::object());
    if (integrity.outcome != commands::Outcome::ok || integrity.body.value("databaseOk", false) != true ||
        integrity.body["audit"].value("ok", false) != true) {
        fault("check_integrity answered " + integrity.body.dump());
    }
    for (const auto& sale : sales) {
        const std::string which = "answered sale " + std::to_string(sale.id) + " (" + sale.number + ")";
        auto stored = number(state, "SELECT COUNT(*) FROM invoices WHERE id = ?1 AND invoice_no = ?2", sale.id,
                             sale.number);
        if (stored.value_or(0) != 1) {
            fault(which + " is missing");
            continue;
        }
        auto lines = number(state, "SELECT COUNT(*) FROM invoice_items WHERE invoice_id = ?1", sale.id);
        auto payments = number(state, "SELECT COUNT(*) FROM invoice_payments WHERE invoice_id = ?1", sale.id);
        auto moves = number(state, "SELECT COUNT(*) FROM inventory_log WHERE kind = 'sale' AND source_id = ?1",
                            sale.id);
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
        auto joined = conn->query_text(
            "SELECT group_concat(invoice_no, char(10)) FROM (SELECT invoice_no FROM invoices ORDER BY id)");
        std::istringstream rows(joined && *joined ? **joined : std::string());
        for (std::string row; std::getline(rows, row);) stored.push_back(row);
    }
    bool prefix = stored.size() >= sales.size() && stored.size() <= sales.size() + 1;
    for (std::size_t i = 0; prefix && i < sales.size(); ++i) prefix = stored[i] == sales[i].number;
    if (!prefix) {
        std::string list;
        for (const auto& s : stored) list += s + " ";
        fault("invoice numbers after the cut: " + list + "for " + std::to_string(sales.size()) + " answered");
    }
}

}  // namespace tdm::testing
