// A shop for the cash-book tests: the money rows of the other subsystems (sales, receipts,
// returns, exchanges, expenses, supplier payments, purchases, tips) written straight in with the
// dates, payment types and times each test needs, and readers of a cash day's lines.
#pragma once

#include <optional>
#include <string>

#include "commands/accounts_shop.h"

namespace tdm::testing {

// Builds the money movements a cash day is made of, by direct SQL, and reads the day back through
// the `cash_day` command. An invoice comes first, since payments, credit notes, exchanges and tips
// all take its id; a supplier's id likewise feeds purchases and supplier payments. The writers
// take the business date apart from the clock, so a row can lie on a day other than the one its
// timestamps show. The JSON helpers shape command input and pick lines out of the reply.
inline constexpr const char* kToday = "2026-10-09";
inline constexpr const char* kYesterday = "2026-10-08";

class CashShop : public AccountsShop {
protected:
    // One instant goes to both the invoice and its payment. The default does not follow `date`, so
    // a test that depends on the hour or day of payment must pass `at` itself.
    std::int64_t invoice_paid(const std::string& date, const std::string& type_code, std::int64_t amount_paisa,
                              const std::string& at = kStartInstant) {
        auto invoice = sale(std::nullopt, date, 0, amount_paisa, std::nullopt, at);
        pay(invoice, type_code, amount_paisa, at);
        return invoice;
    }
    void pay(std::int64_t invoice, const std::string& type_code, std::int64_t amount_paisa,
             const std::string& at = kStartInstant) {
        // The type is looked up by its code; a code that matches no row gives NULL here instead of
        // an error at the lookup.
        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at) "
               "VALUES (?1, ?2, (SELECT id FROM payment_types WHERE code = ?3), ?4, ?5)",
               uuid(), invoice, type_code, amount_paisa, at);
    }
    std::int64_t credit_note(std::int64_t invoice, const std::string& date, const std::string& method,
                             const std::optional<std::string>& type_code, std::int64_t total_paisa) {
        // MAX over an empty table is NULL, so COALESCE starts the series at 1: the first note is
        // CN-1, the next CN-2.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM returns").value_or(1);
        // Without a type code ?7 is NULL, `code = NULL` matches nothing, and payment_type_id stays
        // NULL.
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                      "payment_type_id, total_paisa, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, (SELECT id FROM payment_types WHERE code = ?7), ?8, ?9, ?9)",
                      uuid(), "CN-" + std::to_string(seq), seq, invoice, date, method, type_code, total_paisa,
                      now_text());
    }
    void exchange(std::int64_t invoice, const std::string& date, const std::string& settlement,
                  std::int64_t difference_paisa) {
        // An exchange needs its return row first, for return_id. That row's total is a fixed 1000
        // paisa, unrelated to `difference_paisa`.
        auto back = credit_note(invoice, date, "exchange", std::nullopt, 1000);
        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, difference_paisa, settlement, "
               "business_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
               uuid(), invoice, back, difference_paisa, settlement, date, now_text());
    }
    // An expense or revenue row as save_money leaves it, in the first category of its kind.
    std::int64_t money_row(const std::string& table, const std::string& date, std::int64_t amount_paisa,
                           const std::string& type_code = "cash") {
        // Every table name other than "expenses" takes an income category.
        const std::string kind = table == "expenses" ? "expense" : "income";
        // Test-only: the table name comes from the tests' own literals.
        return insert("INSERT INTO " + table +
                          " (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, "
                          "updated_at, created_by) VALUES (?1, ?2, (SELECT MIN(id) FROM expense_categories WHERE "
                          "kind = ?3), ?4, (SELECT id FROM payment_types WHERE code = ?5), ?6, ?6, ?7)",
                      uuid(), date, kind, amount_paisa, type_code, now_text(), admin);
    }
    std::int64_t supplier() {
        // Repeated calls give suppliers of the same name, told apart by id and uuid.
        return insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, 'Gulf Oils', ?2, "
                      "?2)",
                      uuid(), now_text());
    }
    std::int64_t purchase(std::optional<std::int64_t> supplier_id, const std::string& date, std::int64_t paid_paisa) {
        // Numbers follow the row count, so they stay distinct only while no purchase order is
        // deleted.
        auto n = number("SELECT COUNT(*) + 1 FROM purchase_orders").value_or(1);
        return insert(
            "INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, supplier_invoice_no, status, "
            "order_date, received_date, paid_paisa, created_at, updated_at, created_by) "
            "VALUES (?1, ?2, ?3, (SELECT MIN(id) FROM warehouses), 'BILL-7', 'received', ?4, ?4, ?5, ?6, ?6, ?7)",
            uuid(), "PO-" + std::to_string(n), supplier_id, date, paid_paisa, now_text(), admin);
    }
    void supplier_payment(std::int64_t supplier_id, const std::string& date, std::int64_t amount_paisa,
                          const std::string& type_code, std::optional<std::int64_t> po = std::nullopt) {
        // Without `po` the payment belongs to the supplier alone, tied to no purchase order.
        insert("INSERT INTO supplier_payments (uuid, supplier_id, po_id, business_date, amount_paisa, payment_type_id, "
               "reference, created_at, updated_at, created_by) "
               "VALUES (?1, ?2, ?3, ?4, ?5, (SELECT id FROM payment_types WHERE code = ?6), 'CHQ-1', ?7, ?7, ?8)",
               uuid(), supplier_id, po, date, amount_paisa, type_code, now_text(), admin);
    }
    std::int64_t tip_row(std::int64_t invoice, std::int64_t staff, std::int64_t amount_paisa,
                         const std::optional<std::string>& paid_out_date = std::nullopt) {
        // The three paid-out columns are filled together or left NULL together. A paid-out tip
        // takes its time from the clock but its date from the caller, so the two may name
        // different days.
        return insert("INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, paid_out_at, paid_out_date, "
                      "paid_out_by, created_at) VALUES (?1, ?2, ?3, ?4, CASE WHEN ?5 IS NULL THEN NULL ELSE ?6 END, "
                      "?5, CASE WHEN ?5 IS NULL THEN NULL ELSE ?7 END, ?6)",
                      uuid(), invoice, staff, amount_paisa, paid_out_date, now_text(), admin);
    }
    void set_denominations(const std::string& json) {
        insert("UPDATE shop_settings SET cash_denominations_json = ?1 WHERE id = 1", json);
    }

    // Moves the clock on with the same user still active (the idle lock would end the session).
    void later(const std::string& instant_text) {
        // The clock moves first, so that clock.now() below gives the new instant as the last
        // activity.
        set_clock(instant_text);
        auto session = state->session();
        // A failed ASSERT leaves only this helper; the calling test runs on, already marked as
        // failed.
        ASSERT_TRUE(session);
        session->lastActivity = clock.now();
        state->set_session(session);
    }
    std::string invoice_no(std::int64_t invoice) {
        return text("SELECT invoice_no FROM invoices WHERE id = ?1", invoice).value_or("");
    }

    Json cash_day(const std::optional<std::string>& date = std::nullopt) {
        // Without a date the key is left out altogether, not sent as null, and the command picks
        // the day.
        return ok("cash_day", date ? Json{{"date", *date}} : Json::object());
    }
    Json entry(const std::string& kind, std::int64_t amount_paisa, const std::string& note = "") {
        return {{"input", {{"kind", kind}, {"amountPaisa", amount_paisa}, {"note", note}}}};
    }
    static Json close_input(std::int64_t counted_paisa, const Json& changes = Json::object()) {
        Json input{{"countedPaisa", counted_paisa}, {"note", ""}};
        // A change replaces a default or adds a key: close_input(5000, {{"note", "short"}}) keeps
        // 5000 and sends "short" as the note.
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return {{"input", input}};
    }
    // The line of `kind` in a summary.
    static Json line(const Json& summary, const std::string& kind) {
        for (const auto& l : summary["lines"]) {
            if (l["kind"] == kind) return l;
        }
        // A kind with no line gives JSON null, which a test can compare against.
        return nullptr;
    }
    std::string last_audit() {
        // Joining NULL with || makes the whole text NULL, hence the '-' for a missing after_json
        // or reason.
        return text("SELECT action || ' ' || entity || ' ' || entity_id || ' ' || COALESCE(after_json, '-') || ' ' || "
                    "COALESCE(reason, '-') FROM audit_log ORDER BY id DESC LIMIT 1")
            .value_or("");
    }
};

}  // namespace tdm::testing
