// The forty figures of a period: invoices and credit notes, discounts by kind, tax, cost of goods
// and profit, purchasing, expenses and other revenue, receipts, commission, the cash drawer,
// what customers and suppliers owe now, the stock value now and the module businesses' sales.
// Read by the summary command; the daily report and profit and loss read the same trading
// figures grouped by date (trading_days.h).
#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

struct Summary {
    std::int64_t invoices = 0;
    std::int64_t salesPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;
    std::int64_t lineSalesPaisa = 0;
    std::int64_t itemizedDiscountPaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t otherDiscountPaisa = 0;
    std::int64_t discountsPaisa = 0;
    std::int64_t chargesPaisa = 0;
    std::int64_t roundOffPaisa = 0;
    std::int64_t cogsPaisa = 0;
    std::int64_t returns = 0;
    std::int64_t returnsPaisa = 0;
    std::int64_t returnsTaxPaisa = 0;
    std::int64_t returnsCostPaisa = 0;
    std::int64_t revenuePaisa = 0;
    std::int64_t grossProfitPaisa = 0;
    std::int64_t otherRevenuePaisa = 0;
    std::int64_t expensesPaisa = 0;
    std::int64_t netProfitPaisa = 0;
    std::int64_t purchasesPaisa = 0;
    std::int64_t supplierPaymentsPaisa = 0;
    std::int64_t supplierReturnsPaisa = 0;
    std::int64_t receiptsPaisa = 0;
    std::int64_t commissionPaisa = 0;
    std::int64_t cashInPaisa = 0;
    std::int64_t cashOutPaisa = 0;
    std::int64_t receivablesPaisa = 0;
    std::int64_t payablesPaisa = 0;
    std::int64_t stockValuePaisa = 0;
    std::int64_t tyreSalesPaisa = 0;
    std::int64_t partSalesPaisa = 0;
    std::int64_t packageSalesPaisa = 0;
    std::int64_t labourPaisa = 0;
    std::int64_t couponPaisa = 0;
    std::int64_t loyaltyPaisa = 0;
    std::int64_t variantSalesPaisa = 0;
};
TDM_DOCS(Summary, "The totals of one period.", {"salesPaisa", "Σ bill totals."},
         {"lineSalesPaisa", "Σ line amounts (after item discounts, before bill discounts, charges and exclusive tax)."},
         {"otherDiscountPaisa", "Coupons and loyalty."}, {"cogsPaisa", "Cost of goods sold at the cost when sold."},
         {"returnsCostPaisa", "Cost of goods returned to stock."},
         {"revenuePaisa", "Sales less tax, less returns (without their tax)."},
         {"receiptsPaisa", "Money received against customer balances."},
         {"receivablesPaisa",
          "Now (not for the dates): what customers owe, what the shop owes suppliers, stock value."},
         {"tyreSalesPaisa", "Line amounts of tyres and of spare parts (module reports)."},
         {"packageSalesPaisa", "Car wash packages and workshop labour (custom service lines)."},
         {"couponPaisa", "Coupon and loyalty discounts, and sales of sizes/colours (variants)."})
TDM_RECORD(Summary, invoices, salesPaisa, taxPaisa, paidPaisa, creditPaisa, lineSalesPaisa, itemizedDiscountPaisa,
           lineDiscountPaisa, invoiceDiscountPaisa, otherDiscountPaisa, discountsPaisa, chargesPaisa, roundOffPaisa,
           cogsPaisa, returns, returnsPaisa, returnsTaxPaisa, returnsCostPaisa, revenuePaisa, grossProfitPaisa,
           otherRevenuePaisa, expensesPaisa, netProfitPaisa, purchasesPaisa, supplierPaymentsPaisa,
           supplierReturnsPaisa, receiptsPaisa, commissionPaisa, cashInPaisa, cashOutPaisa, receivablesPaisa,
           payablesPaisa, stockValuePaisa, tyreSalesPaisa, partSalesPaisa, packageSalesPaisa, labourPaisa, couponPaisa,
           loyaltyPaisa, variantSalesPaisa)

// The figures of the filter's period. The dates are used as received (callers check them).
// REQUIRES: connection locked.
Result<Summary> period_summary(db::Db& db, const repo::ReportFilter& filter);

// The summary with the purchase-cost figures (cost of goods, returned cost, gross and net profit,
// stock value) set to 0, for users who may not see purchase prices.
Summary without_cost(Summary summary);

}  // namespace tdm::reports
