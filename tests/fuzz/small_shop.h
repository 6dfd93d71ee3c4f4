// The calls that make the small shop the json_args target runs every input on: the first-run
// setup of an oil-change shop, its admin signed in, two products and a customer.
#pragma once

namespace tdm::fuzz {

// Supplies two compile-time constants, a moment in time and a JSON text listing calls, and runs
// neither. The text is an array of pairs, a command name followed by its arguments object. Their
// order matters: setup names the admin and the PIN, login then presents that PIN, and the product
// and customer saves follow it. The moment ends in Z, so it is UTC and reads 13:15 on a clock in
// the Asia/Karachi zone that the setup chooses.
inline constexpr const char* kSmallShopInstant = "2026-10-09T08:15:00.000Z";

// The secret of the login pair has to stay equal to adminSecret in the setup pair, and userId 1
// counts on the admin being the first user stored. The saves pass a null id because they add new
// records. Amounts named Paisa are hundredths of a rupee, so 650000 is 6,500 rupees. The raw
// string ends at the first closing parenthesis that is followed by a double quote, so no value may
// contain that pair, and since JSON has no comments, notes must stay outside the literal.
inline constexpr const char* kSmallShopCalls = R"([
 [
  "complete_setup",
  {
   "input": {
    "shop": {
     "shopName": "Al-Madina Oil Service",
     "ownerName": "Bilal",
     "branchName": "Main",
     "city": "Lahore",
     "address": "",
     "phone": "0300-1234567",
     "phone2": "",
     "email": "",
     "ntn": "",
     "gstNumber": "",
     "tagline": "",
     "footerText": "",
     "bankDetails": ""
    },
    "logoDataUrl": null,
    "industry": "oil_change",
    "modules": [
     "vehicles",
     "service_due",
     "services",
     "loose_units",
     "commission",
     "credit"
    ],
    "adminName": "Bilal Ahmed",
    "adminUsername": "bilal",
    "adminAuthKind": "pin",
    "adminSecret": "1234",
    "invoice": {
     "pageSize": "a5",
     "invoicePrefix": "INV",
     "gstEnabled": false,
     "gstRateBp": 1800,
     "gstMode": "inclusive",
     "serviceChargesEnabled": false,
     "creditAllowed": true,
     "sellZeroStock": true
    },
    "startingData": true,
    "region": {
     "countryCode": "PK",
     "currencyCode": "PKR",
     "currencySymbol": "Rs.",
     "symbolAfter": false,
     "symbolSpace": true,
     "moneyDecimals": 0,
     "numberFormat": "comma_dot",
     "dateFormat": "DD-MM-YYYY",
     "timezone": "Asia/Karachi",
     "taxName": "GST",
     "taxInvoiceTitle": "Sales Tax Invoice",
     "taxIdLabel": "NTN",
     "taxRegLabel": "GST no.",
     "idDocLabel": "CNIC",
     "cashDenominations": [
      500000,
      100000,
      50000,
      10000,
      5000,
      2000,
      1000,
      500,
      200,
      100
     ]
    },
    "paymentMethods": [
     "JazzCash",
     "Easypaisa"
    ]
   }
  }
 ],
 [
  "login",
  {
   "userId": 1,
   "secret": "1234"
  }
 ],
 [
  "save_product",
  {
   "id": null,
   "input": {
    "data": {
     "kind": "stock",
     "name": "Engine oil 4L",
     "name2": "",
     "code": "",
     "barcode": "",
     "details": "",
     "retailPricePaisa": 650000,
     "costPaisa": 325000,
     "reorderPointMilli": 0,
     "autoReorder": false,
     "commissionKind": "inherit",
     "commissionValue": 0,
     "isSerialized": false,
     "hasBatches": false,
     "warrantyMonths": 0,
     "rackLocation": "",
     "oilGrade": "",
     "isActive": true,
     "attributes": [],
     "partNumbers": [],
     "fitments": [],
     "packagePrices": []
    },
    "image": {"kind": "keep"}
   }
  }
 ],
 [
  "save_product",
  {
   "id": null,
   "input": {
    "data": {
     "kind": "stock",
     "name": "Oil filter",
     "name2": "",
     "code": "",
     "barcode": "",
     "details": "",
     "retailPricePaisa": 120000,
     "costPaisa": 60000,
     "reorderPointMilli": 0,
     "autoReorder": false,
     "commissionKind": "inherit",
     "commissionValue": 0,
     "isSerialized": false,
     "hasBatches": false,
     "warrantyMonths": 0,
     "rackLocation": "",
     "oilGrade": "",
     "isActive": true,
     "attributes": [],
     "partNumbers": [],
     "fitments": [],
     "packagePrices": []
    },
    "image": {"kind": "keep"}
   }
  }
 ],
 [
  "save_customer",
  {
   "id": null,
   "input": {
    "kind": "individual",
    "name": "Ali Khan",
    "companyName": "",
    "phone": "0300-7654321",
    "phone2": "",
    "email": "",
    "address": "",
    "area": "",
    "city": "Lahore",
    "cnic": "",
    "ntn": "",
    "gstNumber": "",
    "salesPersonId": null,
    "discountKind": "none",
    "maxDiscountValue": 0,
    "creditLimitPaisa": null,
    "notes": "",
    "isActive": true
   }
  }
 ]
])";

}  // namespace tdm::fuzz
