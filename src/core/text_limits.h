// The longest text each typed field may hold, in characters after trimming (Unicode code points,
// as text::char_count counts them). The native checks refuse a longer text with these numbers, and
// the command catalogue carries the same table to the page, whose text boxes stop typing there.
//
// Invariants:
//  1. Each limit is written once, here; no check or screen spells the number again.
//  2. kEntries lists every limit exactly once under its wire name (the constant's name without the
//     "k", in lowerCamelCase); the wire names are unique.
#pragma once

#include <cstddef>
#include <string_view>

namespace tdm::text_limits {

// Any phone number, wherever it is typed (core/phone.h cleans it).
inline constexpr std::size_t kPhone = 40;

// The shop's profile.
inline constexpr std::size_t kShopName = 80;
// The limits are inclusive: the checks in core/text_checks.cpp refuse only a count greater than
// the number, so with 80 here, 80 characters pass and 81 do not.
inline constexpr std::size_t kShopOwnerName = 80;
// The same number as kBranchName, but a literal of its own: changing one leaves the other as it
// was, and a name that fits one field may then be too long for the other.
inline constexpr std::size_t kShopBranchName = 80;
inline constexpr std::size_t kShopCity = 60;
// Line breaks count as well: a line feed is one code point, a carriage return with a line feed is
// two.
inline constexpr std::size_t kShopAddress = 200;
// Equal to kPhone but not derived from it. kSupplierPhone, kStaffPhone and kWalkinPhone are
// literals of their own too, so raising kPhone alone changes none of these four.
inline constexpr std::size_t kShopPhone = 40;
inline constexpr std::size_t kShopEmail = 120;
inline constexpr std::size_t kShopNtn = 30;
inline constexpr std::size_t kShopGstNumber = 30;
inline constexpr std::size_t kShopTagline = 120;
// 500 code points can take up to 2000 bytes in UTF-8, at four bytes each, so anything that
// measures this text in bytes needs the larger number.
inline constexpr std::size_t kShopFooterText = 500;
inline constexpr std::size_t kShopBankDetails = 300;

// People who sign in.
inline constexpr std::size_t kUserName = 60;
// Differs from kUserName only in the case of one letter, on the wire as well ("username" beside
// "userName"). A lookup by wire name must therefore respect case, or it mixes up 32 and 60.
inline constexpr std::size_t kUsername = 32;
// Counted in code points, not bytes: 64 characters of four bytes each make 256 bytes of UTF-8.
inline constexpr std::size_t kPassword = 64;

// Regional settings.
inline constexpr std::size_t kCurrencySymbol = 8;
// A letter typed as a base character plus a combining mark counts as two, so such a name can reach
// 20 with fewer visible letters.
inline constexpr std::size_t kTaxName = 20;
inline constexpr std::size_t kTaxInvoiceTitle = 40;
inline constexpr std::size_t kTaxIdLabel = 30;
inline constexpr std::size_t kTaxRegLabel = 30;
inline constexpr std::size_t kIdDocLabel = 30;

// Invoice numbering and printing.
inline constexpr std::size_t kInvoicePrefix = 10;
// Bounds the format as it is typed; the length of a number made from it is not limited here.
inline constexpr std::size_t kNumberFormat = 40;
inline constexpr std::size_t kAdditionalTextCaption = 40;

// Lookup lists.
inline constexpr std::size_t kWarehouseName = 60;
inline constexpr std::size_t kPaymentTypeName = 40;
inline constexpr std::size_t kFreeServiceName = 80;
inline constexpr std::size_t kBranchName = 80;
inline constexpr std::size_t kExpenseCategoryName = 60;

// The catalogue.
inline constexpr std::size_t kCategoryCode = 20;
inline constexpr std::size_t kCategoryName = 80;
inline constexpr std::size_t kBrandName = 60;
inline constexpr std::size_t kUnitCode = 12;
inline constexpr std::size_t kUnitName = 40;
// Together with kProductName2 and kProductCode this makes 200 + 200 + 40 = 440 characters, 60
// below kSearchText. If the three grow by 60 or more in total, kSearchText has to grow too, or it
// is no longer longer than the texts a product search looks at.
inline constexpr std::size_t kProductName = 200;
inline constexpr std::size_t kProductName2 = 200;
inline constexpr std::size_t kProductCode = 40;
inline constexpr std::size_t kBarcode = 40;
inline constexpr std::size_t kSku = 40;
inline constexpr std::size_t kProductDetails = 2000;
inline constexpr std::size_t kRackLocation = 40;
inline constexpr std::size_t kOilGrade = 20;
inline constexpr std::size_t kPartNumber = 40;
inline constexpr std::size_t kFitmentMake = 40;
inline constexpr std::size_t kFitmentModel = 40;
inline constexpr std::size_t kAttributeKey = 40;
inline constexpr std::size_t kAttributeValue = 200;
inline constexpr std::size_t kOptionName = 30;
inline constexpr std::size_t kOptionValue = 30;
inline constexpr std::size_t kTyreLoadIndex = 10;
// The smallest limit in the table, so a blank inside the text matters here: trimming takes away
// outer blanks only.
inline constexpr std::size_t kTyreSpeedRating = 5;
inline constexpr std::size_t kTyrePattern = 60;
inline constexpr std::size_t kTyreType = 30;

// Customers and their vehicles.
inline constexpr std::size_t kCustomerName = 120;
// The same 120 as kCustomerName and kSupplierCompanyName, so a name accepted in one of these
// fields is not too long for the others while the three stay equal.
inline constexpr std::size_t kCustomerCompanyName = 120;
inline constexpr std::size_t kCustomerEmail = 120;
inline constexpr std::size_t kCustomerAddress = 300;
inline constexpr std::size_t kCustomerArea = 80;
inline constexpr std::size_t kCustomerCity = 60;
// Separators count like digits: 15 digits with two dashes use 17 of the 20.
inline constexpr std::size_t kCustomerIdNumber = 20;
inline constexpr std::size_t kCustomerNtn = 30;
inline constexpr std::size_t kCustomerGstNumber = 30;
// 1000 here, in kSupplierNotes and in kJobComplaints, against 500 in kVehicleNotes, kInvoiceNotes
// and kJobNotes: a long text copied from the first group into the second can be refused.
inline constexpr std::size_t kCustomerNotes = 1000;
inline constexpr std::size_t kVehicleRegNo = 20;
inline constexpr std::size_t kVehicleMake = 40;
inline constexpr std::size_t kVehicleModel = 40;
inline constexpr std::size_t kVehicleColor = 30;
inline constexpr std::size_t kVehicleNotes = 500;
inline constexpr std::size_t kLoyaltyCardNo = 30;

// Suppliers and staff.
inline constexpr std::size_t kSupplierCompanyName = 120;
inline constexpr std::size_t kSupplierContactPerson = 80;
inline constexpr std::size_t kSupplierPhone = 40;
inline constexpr std::size_t kSupplierEmail = 120;
inline constexpr std::size_t kSupplierAddress = 300;
inline constexpr std::size_t kSupplierCity = 60;
inline constexpr std::size_t kSupplierNtn = 30;
inline constexpr std::size_t kSupplierNotes = 1000;
inline constexpr std::size_t kStaffName = 80;
inline constexpr std::size_t kStaffPhone = 40;
inline constexpr std::size_t kStaffIdNumber = 20;

// Sales.
inline constexpr std::size_t kWalkinName = 80;
// Walk-in details have limits of their own. The phone matches kPhone, but kWalkinName stops at 80
// where kCustomerName allows 120, so a customer's name may be too long for a walk-in, while the
// reverse fits.
inline constexpr std::size_t kWalkinPhone = 40;
inline constexpr std::size_t kGstInvoiceNo = 30;
inline constexpr std::size_t kInvoiceAdditionalText = 100;
inline constexpr std::size_t kInvoiceNotes = 500;
// Equal to kJobLabourDescription, so a description accepted on a job card is also short enough for
// a sale. Lowering this one alone would end that.
inline constexpr std::size_t kLabourDescription = 120;
inline constexpr std::size_t kHeldBillLabel = 60;
inline constexpr std::size_t kWarrantyNote = 500;

// Job cards.
inline constexpr std::size_t kJobFuelLevel = 20;
inline constexpr std::size_t kJobComplaints = 1000;
inline constexpr std::size_t kJobNotes = 500;
inline constexpr std::size_t kJobPartNote = 200;
inline constexpr std::size_t kJobLabourDescription = 120;

// Stock and purchasing.
inline constexpr std::size_t kSerialNumber = 40;
inline constexpr std::size_t kTransferNotes = 300;
inline constexpr std::size_t kSupplierInvoiceNo = 40;
inline constexpr std::size_t kPurchaseNotes = 500;
inline constexpr std::size_t kBatchNo = 40;

// Money in and out.
inline constexpr std::size_t kPaymentReference = 60;
// Five notes in this group share 200, while kCashCloseNote allows 300. They are separate
// constants, so a change to one does not move the rest.
inline constexpr std::size_t kPaymentNote = 200;
inline constexpr std::size_t kCashbookEntryNote = 200;
inline constexpr std::size_t kShiftNote = 200;
inline constexpr std::size_t kCashCloseNote = 300;
inline constexpr std::size_t kOpeningBalanceNote = 200;
inline constexpr std::size_t kDueOutcomeNote = 200;
inline constexpr std::size_t kExpenseReference = 60;
// A limit added to this list also needs its row in kEntries, at the matching position. That table
// is written out by hand, and the compiler does not complain when a row is left out.
inline constexpr std::size_t kExpenseDescription = 300;

// The text typed into any list's search: longer than every text a search looks at together (a
// product's names and code), and short enough that every search can run it (the database refuses
// a LIKE pattern over 50,000 bytes, and a short word each adds a test to the statement).
inline constexpr std::size_t kSearchText = 500;

// One row of the table that the page receives. The name is a view of a string literal, which lives
// as long as the program, so a row owns nothing and the table can be constexpr. kEntries takes
// each number from its constant, so a changed limit needs no edit there.
struct Entry {
    std::string_view name;
    std::size_t maxChars;
};

// Every limit under its wire name, in the order above.
inline constexpr Entry kEntries[] = {
    {"phone", kPhone},
    {"shopName", kShopName},
    {"shopOwnerName", kShopOwnerName},
    {"shopBranchName", kShopBranchName},
    {"shopCity", kShopCity},
    {"shopAddress", kShopAddress},
    {"shopPhone", kShopPhone},
    {"shopEmail", kShopEmail},
    {"shopNtn", kShopNtn},
    {"shopGstNumber", kShopGstNumber},
    {"shopTagline", kShopTagline},
    {"shopFooterText", kShopFooterText},
    {"shopBankDetails", kShopBankDetails},
    {"userName", kUserName},
    {"username", kUsername},
    {"password", kPassword},
    {"currencySymbol", kCurrencySymbol},
    {"taxName", kTaxName},
    {"taxInvoiceTitle", kTaxInvoiceTitle},
    {"taxIdLabel", kTaxIdLabel},
    {"taxRegLabel", kTaxRegLabel},
    {"idDocLabel", kIdDocLabel},
    {"invoicePrefix", kInvoicePrefix},
    {"numberFormat", kNumberFormat},
    {"additionalTextCaption", kAdditionalTextCaption},
    {"warehouseName", kWarehouseName},
    {"paymentTypeName", kPaymentTypeName},
    {"freeServiceName", kFreeServiceName},
    {"branchName", kBranchName},
    {"expenseCategoryName", kExpenseCategoryName},
    {"categoryCode", kCategoryCode},
    {"categoryName", kCategoryName},
    {"brandName", kBrandName},
    {"unitCode", kUnitCode},
    {"unitName", kUnitName},
    {"productName", kProductName},
    {"productName2", kProductName2},
    {"productCode", kProductCode},
    {"barcode", kBarcode},
    {"sku", kSku},
    {"productDetails", kProductDetails},
    {"rackLocation", kRackLocation},
    {"oilGrade", kOilGrade},
    {"partNumber", kPartNumber},
    {"fitmentMake", kFitmentMake},
    {"fitmentModel", kFitmentModel},
    {"attributeKey", kAttributeKey},
    {"attributeValue", kAttributeValue},
    {"optionName", kOptionName},
    {"optionValue", kOptionValue},
    {"tyreLoadIndex", kTyreLoadIndex},
    {"tyreSpeedRating", kTyreSpeedRating},
    {"tyrePattern", kTyrePattern},
    {"tyreType", kTyreType},
    {"customerName", kCustomerName},
    {"customerCompanyName", kCustomerCompanyName},
    {"customerEmail", kCustomerEmail},
    {"customerAddress", kCustomerAddress},
    {"customerArea", kCustomerArea},
    {"customerCity", kCustomerCity},
    {"customerIdNumber", kCustomerIdNumber},
    {"customerNtn", kCustomerNtn},
    {"customerGstNumber", kCustomerGstNumber},
    {"customerNotes", kCustomerNotes},
    {"vehicleRegNo", kVehicleRegNo},
    {"vehicleMake", kVehicleMake},
    {"vehicleModel", kVehicleModel},
    {"vehicleColor", kVehicleColor},
    {"vehicleNotes", kVehicleNotes},
    {"loyaltyCardNo", kLoyaltyCardNo},
    {"supplierCompanyName", kSupplierCompanyName},
    {"supplierContactPerson", kSupplierContactPerson},
    {"supplierPhone", kSupplierPhone},
    {"supplierEmail", kSupplierEmail},
    {"supplierAddress", kSupplierAddress},
    {"supplierCity", kSupplierCity},
    {"supplierNtn", kSupplierNtn},
    {"supplierNotes", kSupplierNotes},
    {"staffName", kStaffName},
    {"staffPhone", kStaffPhone},
    {"staffIdNumber", kStaffIdNumber},
    {"walkinName", kWalkinName},
    {"walkinPhone", kWalkinPhone},
    {"gstInvoiceNo", kGstInvoiceNo},
    {"invoiceAdditionalText", kInvoiceAdditionalText},
    {"invoiceNotes", kInvoiceNotes},
    {"labourDescription", kLabourDescription},
    {"heldBillLabel", kHeldBillLabel},
    {"warrantyNote", kWarrantyNote},
    {"jobFuelLevel", kJobFuelLevel},
    {"jobComplaints", kJobComplaints},
    {"jobNotes", kJobNotes},
    {"jobPartNote", kJobPartNote},
    {"jobLabourDescription", kJobLabourDescription},
    {"serialNumber", kSerialNumber},
    {"transferNotes", kTransferNotes},
    {"supplierInvoiceNo", kSupplierInvoiceNo},
    {"purchaseNotes", kPurchaseNotes},
    {"batchNo", kBatchNo},
    {"paymentReference", kPaymentReference},
    {"paymentNote", kPaymentNote},
    {"cashbookEntryNote", kCashbookEntryNote},
    {"shiftNote", kShiftNote},
    {"cashCloseNote", kCashCloseNote},
    {"openingBalanceNote", kOpeningBalanceNote},
    {"dueOutcomeNote", kDueOutcomeNote},
    {"expenseReference", kExpenseReference},
    {"expenseDescription", kExpenseDescription},
    {"searchText", kSearchText},
};

}  // namespace tdm::text_limits
