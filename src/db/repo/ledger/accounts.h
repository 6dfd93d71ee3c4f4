// The rows that move a customer's account outside a sale: back-office payments (receipts,
// refunds of advances, adjustments) and opening balances, with their soft deletion, and the
// read-only lists built on them (payment receipts, receipts collected in a period, promised
// payments).
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class CustomerPaymentKind { receipt, refund, adjustment };
TDM_ENUM(CustomerPaymentKind, receipt, refund, adjustment)

// Name, phone and credit limit of a customer row, deleted or not.
struct CustomerContact {
    std::string name;
    std::string phone;
    std::optional<std::int64_t> creditLimitPaisa;
};
Result<std::optional<CustomerContact>> customer_contact(db::Db& db, std::int64_t customer_id);
// True when a customer row with that id exists, deleted or not.
Result<bool> customer_exists(db::Db& db, std::int64_t customer_id);
// True when a customer row with that id exists and is not deleted.
Result<bool> customer_is_live(db::Db& db, std::int64_t customer_id);
// True when the payment type exists, is active and is not the store-credit type.
Result<bool> payment_type_takes_account_money(db::Db& db, std::int64_t payment_type_id);

struct NewCustomerPayment {
    std::string uuid;
    std::int64_t customerId = 0;
    std::string businessDate;
    CustomerPaymentKind kind = CustomerPaymentKind::receipt;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;
    std::string reference;
    std::string note;
    std::string at;
    std::optional<std::int64_t> createdBy;
};
// Answers the new row's id.
Result<std::int64_t> insert_customer_payment(db::Db& db, const NewCustomerPayment& p);

struct NewOpeningBalance {
    std::string uuid;
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::string asOfDate;
    std::string note;
    std::string at;
    std::optional<std::int64_t> createdBy;
};
// Answers the new row's id.
Result<std::int64_t> insert_opening_balance(db::Db& db, const NewOpeningBalance& o);

// The customer of a live opening balance; none when unknown or deleted.
Result<std::optional<std::int64_t>> live_opening_customer(db::Db& db, std::int64_t id);
struct LivePayment {
    std::int64_t customerId = 0;
    std::optional<std::int64_t> invoiceId;
    std::string businessDate;
};
// A live customer payment; none when unknown or deleted.
Result<std::optional<LivePayment>> live_payment(db::Db& db, std::int64_t id);
// Soft-deletes one live row (who, when, why); NotFound when none changed.
Result<void> soft_delete_opening(db::Db& db, std::int64_t id, const std::string& at,
                                 std::optional<std::int64_t> user_id, const std::string& reason);
Result<void> soft_delete_payment(db::Db& db, std::int64_t id, const std::string& at,
                                 std::optional<std::int64_t> user_id, const std::string& reason);

// One customer payment as the printed receipt shows it.
struct PaymentReceipt {
    std::int64_t id = 0;
    std::string kind;
    std::string businessDate;
    std::string createdAt;
    std::string customerName;
    std::string customerPhone;
    std::int64_t amountPaisa = 0;
    std::string paymentType;
    std::string reference;
    std::string note;
    std::int64_t balanceAfterPaisa = 0;
    std::string receivedBy;
};
TDM_DOCS(PaymentReceipt, "One customer payment as the receipt shows it.",
         {"amountPaisa", "As stored: positive for receipts and refunds, signed for adjustments."},
         {"paymentType", "The payment type's name; empty when none."},
         {"balanceAfterPaisa", "The customer's live balance when the receipt was built (+ owes, - advance)."},
         {"receivedBy", "The user who took the payment; empty when none."})
TDM_RECORD(PaymentReceipt, id, kind, businessDate, createdAt, customerName, customerPhone, amountPaisa, paymentType,
           reference, note, balanceAfterPaisa, receivedBy)

// The payment, deleted or not, with its customer id; balanceAfterPaisa is left 0. None when no
// row has that id.
struct StoredReceipt {
    std::int64_t customerId = 0;
    PaymentReceipt receipt;
};
Result<std::optional<StoredReceipt>> stored_receipt(db::Db& db, std::int64_t payment_id);

// One live receipt booked on a customer account.
struct RecoveryRow {
    std::int64_t id = 0;
    std::string businessDate;
    std::int64_t customerId = 0;
    std::string customer;
    std::int64_t amountPaisa = 0;
    std::string paymentType;
    std::string reference;
    std::optional<std::string> invoiceNo;
    std::optional<std::string> receivedBy;
};
TDM_DOCS(RecoveryRow, "One receipt booked against a customer account.",
         {"paymentType", "The payment type's name; empty when none."},
         {"invoiceNo", "The invoice it was collected with at the counter, if any."})
TDM_RECORD(RecoveryRow, id, businessDate, customerId, customer, amountPaisa, paymentType, reference, invoiceNo,
           receivedBy)
// Receipts with business dates from `from` to `to` inclusive, by date then id.
Result<std::vector<RecoveryRow>> recovery_rows(db::Db& db, const std::string& from, const std::string& to);

// One invoice whose customer promised to pay by a date.
struct PromiseRow {
    std::int64_t invoiceId = 0;
    std::string invoiceNo;
    std::string businessDate;
    std::string promissoryDate;
    std::int64_t customerId = 0;
    std::string customer;
    std::string phone;
    std::int64_t creditPaisa = 0;
    std::int64_t balancePaisa = 0;
    bool overdue = false;
};
TDM_DOCS(PromiseRow, "An invoice with a promised payment date, of a customer who still owes.",
         {"creditPaisa", "The part of the bill left on the account at the sale."},
         {"balancePaisa", "What the customer owes now, all invoices together."},
         {"overdue", "The promised date is before today."})
TDM_RECORD(PromiseRow, invoiceId, invoiceNo, businessDate, promissoryDate, customerId, customer, phone, creditPaisa,
           balancePaisa, overdue)
// Live invoices promised on or before `until`, of customers whose stored balance is above 0, by
// promised date then customer name; `overdue` is left false.
Result<std::vector<PromiseRow>> promise_rows(db::Db& db, const std::string& until);

}  // namespace tdm::repo
