// The due list (rows of one kind by due date with its filters and the tab counts), call outcomes
// that hide dismissed rows, and the bytes of the due-list export.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/accounts_shop.h"

namespace tdm::testing {
namespace {

// Four dormant customers placed around today: one overdue, two due today and one due tomorrow. The
// tests tell date limits, ordering and filters apart by which of the four names come back.
class DueList : public AccountsShop {
protected:
    void SetUp() override {
        AccountsShop::SetUp();
        // Today is 2026-10-09; a dormant customer is due 60 days after the last visit.
        ali = dormant("Ali Raza", "2026-08-09", {{"area", "Gulberg"}, {"city", "Lahore"}, {"phone", "0300-1234567"}});
        // 2026-08-10 plus 60 days is 2026-10-09, today. Bilal and Chand share that date so that
        // their order has to come from the name; Ali, a day earlier, is one day late.
        bilal = dormant("Bilal", "2026-08-10", {{"city", "Karachi"}});
        chand = dormant("Chand", "2026-08-10", {{"area", "Model Town"}});
        // Due tomorrow, so not listed by default. The % in the name and the _ in the area are
        // wildcards in SQL's LIKE, there for the filter cases.
        later = dormant("Dawood 100%", "2026-08-11", {{"area", "Old_Town"}});
    }
    // The visit date is written straight into the table, which lets a test place a customer on any
    // due date without making a sale.
    std::int64_t dormant(const std::string& name, const std::string& last_visit, const Json& changes) {
        auto id = add_customer(name, changes);
        exec("UPDATE customers SET last_visit_date = '" + last_visit + "' WHERE id = " + std::to_string(id));
        return id;
    }
    // The changes replace the defaults or add keys to them. dateFrom, dateTo and vehicleType are
    // absent unless given, and without dateTo the list picks its own last day.
    static Json filter(const std::string& kind, const Json& changes = Json::object()) {
        Json f{{"kind", kind}, {"area", ""}, {"q", ""}, {"includeDismissed", false}};
        for (const auto& [key, value] : changes.items()) f[key] = value;
        return f;
    }
    Json due(const std::string& kind, const Json& changes = Json::object()) {
        return ok("due_list", {{"filter", filter(kind, changes)}});
    }
    // Keeps the order of the list, so comparing names checks the sorting along with the selection.
    static std::vector<std::string> names(const Json& list) {
        std::vector<std::string> out;
        for (const auto& row : list["rows"]) out.push_back(row["customer"]);
        return out;
    }
    // Finds open and dismissed rows alike, leaving out those marked done; -1 means the customer
    // has no such row.
    std::int64_t row_id(const std::string& kind, std::int64_t customer_id) {
        return number("SELECT id FROM reminder_schedule WHERE kind = ?1 AND customer_id = ?2 AND status <> 'done'",
                      kind, customer_id)
            .value_or(-1);
    }
    // A customer with a car due for service on 2026-10-10 at 45,000 km.
    std::int64_t car_owner() {
        for (const char* module : {"vehicles", "service_due"}) set_module(module, true);
        auto owner = add_customer("Ejaz", {{"phone", "0321-7654321"}});
        ok("save_vehicle",
           {{"id", nullptr}, {"input", vehicle(owner, "lea 1234", {{"make", "Toyota"}, {"model", "Corolla"}})}});
        // Has no WHERE, so it sets every vehicle in the shop; the tests that use it add just this
        // one. The visit lies 90 days before the due date of 2026-10-10.
        exec("UPDATE vehicles SET last_visit_date = '2026-07-12', next_due_km = 45000");
        return owner;
    }
    std::int64_t ali = 0, bilal = 0, chand = 0, later = 0;
};

TEST_F(DueList, rows_of_one_kind_come_by_due_date_then_name_with_their_lateness_area_and_counts) {
    auto list = due("dormant");
    EXPECT_EQ(list["today"], "2026-10-09");
    EXPECT_EQ(list["dateTo"], "2026-10-09");  // the dormant rule shows nothing early
    EXPECT_EQ(names(list), (std::vector<std::string>{"Ali Raza", "Bilal", "Chand"}));
    struct Want {
        const char* area;
        std::int64_t days_late;
    } want[] = {{"Gulberg, Lahore", 1}, {"Karachi", 0}, {"Model Town", 0}};
    // The area joins the customer's area and city with a comma, or shows the one that is filled
    // in.
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const auto& row = list["rows"][i];
        EXPECT_EQ(row["area"], want[i].area);
        EXPECT_EQ(row["daysLate"], want[i].days_late);
        EXPECT_EQ(row["status"], "open");
        // A dormant reminder is about the customer, so it names no vehicle.
        EXPECT_TRUE(row["vehicleId"].is_null());
        EXPECT_TRUE(row["lastOutcome"].is_null());
    }
    EXPECT_EQ(list["rows"][0]["lastVisit"], "2026-08-09");
    // Every kind has a count, zero included, in a fixed order. Later tests rely on it: index 3 is
    // dormant and index 4 is credit_due.
    EXPECT_EQ(list["counts"], Json::parse(R"([["service_due",0],["rotation_due",0],["product_due",0],)"
                                          R"(["dormant",3],["credit_due",0]])"));
    // Moving the last day to tomorrow brings in Dawood, who is not yet due, hence -1. The dormant
    // count stays at 3 although four rows are listed.
    auto tomorrow = due("dormant", {{"dateTo", "2026-10-10"}});
    EXPECT_EQ(tomorrow["dateTo"], "2026-10-10");
    EXPECT_EQ(tomorrow["rows"].back()["daysLate"], -1);
    EXPECT_EQ(tomorrow["counts"], list["counts"]);  // the counts ignore the filter
}

TEST_F(DueList, filters_narrow_the_rows_and_bad_kinds_or_dates_are_refused) {
    auto owner = car_owner();
    // With tomorrow as the last day all four customers are in the list, so whatever a case leaves
    // out was removed by its own filter.
    const Json all{{"dateTo", "2026-10-10"}};
    auto with = [&](const Json& changes) {
        Json f = all;
        for (const auto& [key, value] : changes.items()) f[key] = value;
        return names(due("dormant", f));
    };
    using Names = std::vector<std::string>;
    // An empty dateFrom sets no lower limit. Area text is trimmed and matched without regard to
    // capitals, so " gulberg " finds Gulberg, and % and _ stand for themselves.
    struct Case {
        Json changes;
        Names rows;
    } cases[] = {
        {{{"dateFrom", "2026-10-09"}}, {"Bilal", "Chand", "Dawood 100%"}},
        {{{"dateFrom", ""}}, {"Ali Raza", "Bilal", "Chand", "Dawood 100%"}},
        {{{"area", " gulberg "}}, {"Ali Raza"}},
        {{{"area", "karachi"}}, {"Bilal"}},  // the city counts too
        {{{"area", "_"}}, {"Dawood 100%"}},  // an underscore matches only itself
        {{{"q", "%"}}, {"Dawood 100%"}},
        {{{"q", "1234567"}}, {"Ali Raza"}},  // phones are searched too
        {{{"q", "cha"}}, {"Chand"}},
        {{{"vehicleType", "car"}}, {}},  // a dormant reminder has no vehicle
    };
    for (const auto& c : cases) EXPECT_EQ(with(c.changes), c.rows) << c.changes.dump();

    // The service tab shows two days early and finds a plate however it is typed.
    auto service = due("service_due", {{"q", "lea 1234"}});
    EXPECT_EQ(service["dateTo"], "2026-10-11");
    // An ASSERT, because the lines below read row 0 and must not run on an empty list.
    ASSERT_EQ(service["rows"].size(), 1u);
    const auto& row = service["rows"][0];
    EXPECT_EQ(row["customerId"], owner);
    EXPECT_EQ(row["regNo"], "LEA-1234");
    EXPECT_EQ(row["vehicle"], "Toyota Corolla");
    EXPECT_EQ(row["vehicleType"], "car");
    EXPECT_EQ(row["dueKm"], 45000);
    EXPECT_EQ(row["daysLate"], -1);
    EXPECT_EQ(row["lastVisit"], "2026-07-12");
    EXPECT_EQ(names(due("service_due", {{"vehicleType", "bike"}})), Names{});

    // Unlike the area, the kind is neither trimmed nor freed of its capitals: it has to match
    // exactly.
    for (const char* kind : {"Dormant", " dormant", "anything"}) {
        EXPECT_EQ(error_key("due_list", {{"filter", filter(kind)}}), "errors.dueKind") << kind;
    }
    // The first is well formed but no real day; the second is a real day in the wrong format. Both
    // give the same key.
    for (const char* date : {"2026-02-30", "10/10/2026"}) {
        EXPECT_EQ(error_key("due_list", {{"filter", filter("dormant", {{"dateTo", date}})}}), "errors.dateFormat");
    }
}

// The list rebuilds only what changed since its last rebuild: every change, however it was
// written (the commands, or straight into the tables), still shows at the next load, and a load
// after none writes nothing.
TEST_F(DueList, follows_every_change_since_the_last_rebuild_and_writes_nothing_without_one) {
    auto debtor = add_customer("Faraz", {{"phone", "0333-1111111"}});
    sale(debtor, "2026-09-01", 60'000, 60'000);
    store_balance(debtor);
    // These loads also build the schedule, so the time stamps taken below come from a finished
    // rebuild.
    ASSERT_EQ(names(due("credit_due")), std::vector<std::string>{"Faraz"});
    ASSERT_EQ(names(due("dormant")), (std::vector<std::string>{"Ali Raza", "Bilal", "Chand"}));

    // Joins the stamps of all rows into one string, so rewriting a single row at a later time
    // changes it.
    const char* kStamps = "SELECT group_concat(updated_at) FROM reminder_schedule";
    const auto stamped = text(kStamps);
    // The clock must move first: a row rewritten at the same instant would carry the same stamp
    // and go unnoticed.
    advance_ms(60'000);
    due("dormant");
    EXPECT_EQ(text(kStamps), stamped);  // nothing changed: nothing rewritten

    // A balance change through the command.
    ok("receive_payment", {{"input", payment_input(debtor, 60'000)}});
    auto credit = due("credit_due");
    // The payment equals the whole debt of 60'000, so nothing is owed and the row goes.
    EXPECT_TRUE(credit["rows"].empty());
    EXPECT_EQ(credit["counts"][4], Json::array({"credit_due", 0}));

    // Writes that no rebuild follows: a visit, a rule switched off, an opening balance.
    exec("UPDATE customers SET last_visit_date = '2026-10-01' WHERE id = " + std::to_string(bilal));
    // A visit on 2026-10-01 moves Bilal's due date to 2026-11-30, past the end of the list.
    EXPECT_EQ(names(due("dormant")), (std::vector<std::string>{"Ali Raza", "Chand"}));
    // The debt was paid off above, so this amount alone brings Faraz back to the credit list.
    opening(debtor, "2026-08-01", 70'000);
    store_balance(debtor);
    EXPECT_EQ(names(due("credit_due")), std::vector<std::string>{"Faraz"});
    exec("UPDATE reminder_rules SET is_enabled = 0 WHERE kind = 'dormant'");
    EXPECT_TRUE(due("dormant")["rows"].empty());
    // After the last load no change is left waiting to be worked in.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminder_pending"), 0);
}

TEST_F(DueList, not_interested_hides_a_row_and_the_latest_outcome_is_shown) {
    due("dormant");  // makes the schedule
    // The ids are read after the load above, because row_id gives -1 while the schedule has no
    // such row.
    auto bilal_row = row_id("dormant", bilal);
    auto ali_row = row_id("dormant", ali);
    // Returns the result of the run as it is, so that accepted and refused calls can be checked in
    // the same way.
    auto outcome = [&](std::int64_t id, const char* what, const std::string& note) {
        return run("record_outcome", {{"scheduleId", id}, {"outcome", what}, {"note", note}});
    };
    EXPECT_EQ(outcome(ali_row, "no_answer", "rang twice").outcome, commands::Outcome::ok);
    EXPECT_EQ(outcome(ali_row, "will_come", "   ").outcome, commands::Outcome::ok);
    EXPECT_EQ(outcome(bilal_row, "not_interested", "moved away").outcome, commands::Outcome::ok);
    auto list = due("dormant");
    EXPECT_EQ(names(list), (std::vector<std::string>{"Ali Raza", "Chand"}));
    EXPECT_EQ(list["rows"][0]["lastOutcome"], "will_come");
    // The latest outcome brings its own note, trimmed to nothing here; the earlier "rang twice"
    // does not show through.
    EXPECT_EQ(list["rows"][0]["lastNote"], "");
    EXPECT_EQ(list["rows"][0]["lastCalledAt"], "2026-10-09T08:15:00.000Z");
    // A dismissed row leaves the tab count as well as the list: 3 becomes 2.
    EXPECT_EQ(list["counts"][3], Json::array({"dormant", 2}));
    auto with_dismissed = due("dormant", {{"includeDismissed", true}});
    // A dismissed row that is asked for returns to its usual place in the order, so Bilal is at
    // index 1.
    ASSERT_EQ(names(with_dismissed), (std::vector<std::string>{"Ali Raza", "Bilal", "Chand"}));
    EXPECT_EQ(with_dismissed["rows"][1]["status"], "dismissed");
    EXPECT_EQ(with_dismissed["rows"][1]["lastNote"], "moved away");

    // Another outcome keeps a dismissed row dismissed; a refused one changes nothing.
    EXPECT_EQ(outcome(bilal_row, "called", "").outcome, commands::Outcome::ok);
    EXPECT_EQ(text("SELECT status FROM reminder_schedule WHERE id = ?1", bilal_row), "dismissed");
    EXPECT_EQ(error_key("record_outcome",
                        {{"scheduleId", ali_row}, {"outcome", "not_interested"}, {"note", std::string(201, 'n')}}),
              "errors.tooLong");
    // The refused call would have dismissed the row. It is still open, so the length of the note
    // is checked before the status is changed.
    EXPECT_EQ(text("SELECT status FROM reminder_schedule WHERE id = ?1", ali_row), "open");
    // The unknown id is reported and not the overlong note, so the row is looked up first.
    EXPECT_EQ(error_code("record_outcome",
                         {{"scheduleId", 987654}, {"outcome", "called"}, {"note", std::string(201, 'n')}}),
              "not_found");
    // 200 letters of two bytes each in UTF-8, 400 bytes in all. The note is accepted, so the limit
    // counts characters and not bytes.
    std::string urdu;
    for (int i = 0; i < 200; ++i) urdu += "\u0628";
    EXPECT_EQ(outcome(ali_row, "called", urdu).outcome, commands::Outcome::ok);
    EXPECT_EQ(outcome(ali_row, "shouted", "").outcome, commands::Outcome::refused);
    // Three outcomes for Ali and two for Bilal were accepted; the three refused calls left no row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminder_outcomes"), 5);
}

class DueExport : public DueList {
protected:
    // Binary mode keeps the line ends and the leading mark as they are on disk, since the tests
    // compare exact bytes.
    std::string file_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Gives the first n titles, with n at most 9, the length of the array. The export takes
    // exactly 8, so 7 and 9 serve as the wrong counts.
    Json titles(int n) {
        Json out = Json::array();
        const char* names[] = {"Customer", "Phone", "Area", "Reg no", "Item", "Due", "Km / amount", "Outcome", "More"};
        for (int i = 0; i < n; ++i) out.push_back(names[i]);
        return out;
    }
};

TEST_F(DueExport, the_file_holds_the_listed_rows_in_the_shops_formats) {
    exec("UPDATE shop_settings SET date_format = 'DD/MM/YYYY' WHERE id = 1");
    // The comma forces the CSV field into quotes, and the quotes inside it must then be doubled.
    auto traders = add_customer("Khan, \"Big\" Traders");
    sale(traders, "2026-09-01", 123450, 123450);
    store_balance(traders);
    // Added last on purpose: the lookup further down takes the customer with the highest id to be
    // the car's owner.
    car_owner();
    const auto path = dir.path() / "due.csv";
    {
        // Longer than parts of what replaces it, so if the export wrote over the old file without
        // emptying it, leftover text could show at the end.
        std::ofstream old(path);
        old << "an older, longer file that must go away entirely\n";
    }

    EXPECT_EQ(ok("export_due", {{"filter", filter("credit_due")}, {"headers", titles(8)}, {"path", path.string()}}), 1);
    // The mark EF BB BF tells spreadsheet programs that the text is UTF-8. The literal is split
    // because C is a hex digit: written in one piece, the last escape would run on into
    // "Customer".
    const std::string header = "\xEF\xBB\xBF"
                               "Customer,Phone,Area,Reg no,Item,Due,Km / amount,Outcome\n";
    // The sale of 2026-09-01 falls due 15 days later, and 123450 paisa are written as 1234.50. The
    // unfilled columns stay empty between their commas.
    EXPECT_EQ(file_bytes(path), header + "\"Khan, \"\"Big\"\" Traders\",,,,,16/09/2026,1234.50,\n");

    ok("record_outcome", {{"scheduleId", row_id("service_due", number("SELECT MAX(id) FROM customers").value_or(0))},
                          {"outcome", "will_come"},
                          {"note", "Friday"}});
    EXPECT_EQ(ok("export_due", {{"filter", filter("service_due")}, {"headers", titles(8)}, {"path", path.string()}}),
              1);
    // For a service row the shared column holds the kilometres. The phone is written without its
    // dash, and the outcome appears without its note.
    EXPECT_EQ(file_bytes(path), header + "Ejaz,03217654321,,LEA-1234,Toyota Corolla,10/10/2026,45000,will_come\n");

    EXPECT_EQ(ok("export_due", {{"filter", filter("product_due")}, {"headers", titles(8)}, {"path", path.string()}}),
              0);
    // With no rows the file is still written, holding just the header, and the earlier contents
    // are gone.
    EXPECT_EQ(file_bytes(path), header);

    for (int n : {7, 9}) {
        EXPECT_EQ(error_key("export_due", {{"filter", filter("dormant")},
                                           {"headers", titles(n)},
                                           {"path", (dir.path() / "other.csv").string()}}),
                  "errors.exportFailed");
    }
    // A wrong number of titles is refused before the file is created, so nothing is left on disk.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.csv"));
    // A missing folder is not created; the export fails with the same key as the wrong title
    // count.
    EXPECT_EQ(error_key("export_due", {{"filter", filter("dormant")},
                                       {"headers", titles(8)},
                                       {"path", (dir.path() / "no such folder" / "due.csv").string()}}),
              "errors.exportFailed");
    EXPECT_EQ(error_key("export_due", {{"filter", filter("Dormant")}, {"headers", titles(8)}, {"path", path.string()}}),
              "errors.dueKind");
}

}  // namespace
}  // namespace tdm::testing
