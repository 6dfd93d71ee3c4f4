#include "db/repo/reports/sales_line_days.h"

#include <cstdint>
#include <string>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// A stored group `d` the product filter lets through; one without a product (0) fails it as soon
// as one of its restrictions is set.
const std::string kPasses =
    sql_concat("((:category IS NULL AND :brand IS NULL AND :supplier IS NULL) OR d.product_id IN "
               "(SELECT p.id FROM products p WHERE ",
               kProductFilter, "))");

std::string passing_sum(std::string_view also) {
    return sql_concat(", SUM(CASE WHEN ", kPasses, also, " THEN d.line_total_paisa END)");
}

// The exactness first (1 for a period without rows), then the figures in LineFigures' order.
const std::string kStoredFigures =
    sql_concat("SELECT COALESCE(MIN(d.exact), 1), SUM(d.line_discount_paisa)", passing_sum(""), ", SUM(CASE WHEN ",
               kPasses, " THEN d.itemized_paisa END), SUM(CASE WHEN ", kPasses, " THEN d.cost_paisa END)",
               passing_sum(" AND d.product_id IN (SELECT product_id FROM tyre_specs)"),
               passing_sum(" AND d.product_id IN (SELECT product_id FROM part_numbers)"),
               passing_sum(" AND d.kind = 'package'"), passing_sum(" AND d.kind = 'service' AND d.product_id = 0"),
               passing_sum(" AND d.variant_id IN (SELECT id FROM product_variants WHERE is_default = 0)"),
               " FROM sales_line_days d WHERE d.business_date BETWEEN :from AND :to");

// Each stored group with its lines and figures: product, exactness, lines, quantity, sales, cost.
const std::string kYearRows =
    "SELECT y.product_id, y.exact, y.lines, y.qty_milli, y.line_total_paisa, y.cost_paisa FROM sales_line_years y "
    "WHERE y.year = substr(:from, 1, 4)";
const std::string kDayRows =
    "SELECT d.product_id, d.exact, d.lines, d.qty_milli, d.line_total_paisa, d.cost_paisa FROM sales_line_days d "
    "WHERE d.business_date BETWEEN :from AND :to";
const std::string kYearLines = "SELECT SUM(y.lines) FROM sales_line_years y WHERE y.year = substr(:from, 1, 4)";
const std::string kDayLines = "SELECT SUM(d.lines) FROM sales_line_days d WHERE d.business_date BETWEEN :from AND :to";

bool whole_year(const KeptRun& run) {
    return run.from.size() == 10 && run.to.size() == 10 && run.from.compare(0, 4, run.to, 0, 4) == 0 &&
           run.from.compare(4, 6, "-01-01") == 0 && run.to.compare(4, 6, "-12-31") == 0;
}

ReportFilter days_of(const KeptRun& run) {
    ReportFilter days;
    days.dateFrom = run.from;
    days.dateTo = run.to;
    return days;
}

// A product's lines counted beside its sums, so that one whose lines all lie in taken-away runs
// is left out.
struct CountedSums {
    std::int64_t lines = 0;
    LineSums sums;
};

// Adds `more` into `into`, or takes it away; false when a step leaves 64 bits.
bool add_counted(CountedSums& into, bool taken_away, std::int64_t lines, const LineSums& more) {
    const auto step = [taken_away](std::int64_t& sum, std::int64_t value) {
        return taken_away ? !__builtin_sub_overflow(sum, value, &sum) : !__builtin_add_overflow(sum, value, &sum);
    };
    return step(into.lines, lines) && step(into.sums.qty, more.qty) && step(into.sums.sales, more.sales) &&
           step(into.sums.cost, more.cost);
}

// Adds the run's rows into `sums`; false when they cannot be used (kept_sums_per_product).
Result<bool> add_run(db::Db& db, const KeptRun& run, PerProduct<CountedSums>& sums) {
    auto stmt = TRY(prepare_report(db, whole_year(run) ? kYearRows : kDayRows, days_of(run)));
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto product = r.integer();
        const bool exact = r.flag();
        const auto lines = r.integer();
        const LineSums line{r.integer(), r.integer(), r.integer()};
        TRY(r.done("kept sums per product"));
        if (!exact || !add_counted(sums.at(product), run.takenAway, lines, line)) return false;
    }
    return true;
}

}  // namespace

Result<std::optional<PerProductSums>> kept_sums_per_product(db::Db& db, const std::vector<KeptRun>& runs) {
    TDM_REQUIRES_LOCK(db);
    const auto largest = TRY(db.query_int("SELECT MAX(id) FROM products")).value_or(0);
    PerProduct<CountedSums> counted;
    counted.reserve_ids(largest);
    for (const auto& run : runs) {
        if (!TRY(add_run(db, run, counted))) return std::nullopt;
    }
    if (const auto* without_product = counted.find(0); without_product && without_product->lines != 0) {
        return std::nullopt;
    }
    PerProductSums sums;
    sums.reserve_ids(largest);
    counted.for_each([&](std::int64_t product, const CountedSums& entry) {
        if (product != 0 && entry.lines > 0) sums.at(product) = entry.sums;
    });
    return sums;
}

Result<std::int64_t> kept_line_count(db::Db& db, const std::vector<KeptRun>& runs) {
    TDM_REQUIRES_LOCK(db);
    std::int64_t lines = 0;
    for (const auto& run : runs) {
        const auto more = TRY(query_int(db, whole_year(run) ? kYearLines : kDayLines, days_of(run)));
        lines += run.takenAway ? -more : more;
    }
    return lines;
}

Result<std::optional<LineFigures>> stored_line_figures(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    const auto row = TRY(query_int_row(db, kStoredFigures, filter));
    if (row.at(0) == 0) return std::nullopt;
    return LineFigures{row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]};
}

}  // namespace tdm::repo
