// Every cached read, its key and its fetcher paired once. A screen spreads one of these into
// `useQuery` or `fetchQuery` and adds only how it reads: `enabled`, `staleTime`, a placeholder.
// The status record is the exception: its loader belongs to the application root.

import { queryOptions } from '@tanstack/react-query';

import { api } from './api';
import type {
  AnalyticsFilter,
  BatchFilter,
  CustomerFilter,
  DueFilter,
  InvoiceFilter,
  MoneyFilter,
  MoneyKind,
  PoFilter,
  ProductFilter,
  ReportFilter,
  ReportId,
  StockFilter,
} from './bindings.gen';
import { queryKeys } from './queryKeys';

export const queries = {
  industryCatalog: () => queryOptions({ queryKey: queryKeys.industryCatalog, queryFn: () => api.industryCatalog() }),
  users: () => queryOptions({ queryKey: queryKeys.users, queryFn: () => api.listUsers() }),
  businessProfile: () => queryOptions({ queryKey: queryKeys.businessProfile, queryFn: () => api.businessProfile() }),
  shopProfile: () => queryOptions({ queryKey: queryKeys.shopProfile, queryFn: () => api.shopProfile() }),
  about: () => queryOptions({ queryKey: queryKeys.about, queryFn: () => api.about() }),
  backups: () => queryOptions({ queryKey: queryKeys.backups, queryFn: () => api.listBackups() }),
  categories: () => queryOptions({ queryKey: queryKeys.categories, queryFn: () => api.listCategories() }),
  brands: () => queryOptions({ queryKey: queryKeys.brands, queryFn: () => api.listBrands() }),
  productLookups: () => queryOptions({ queryKey: queryKeys.productLookups, queryFn: () => api.productLookups() }),
  units: () => queryOptions({ queryKey: queryKeys.units, queryFn: () => api.listAllUnits() }),
  unitConversions: () => queryOptions({ queryKey: queryKeys.unitConversions, queryFn: () => api.listUnitConversions() }),
  products: (filter: ProductFilter) => queryOptions({ queryKey: queryKeys.products(filter), queryFn: () => api.searchProducts(filter) }),
  product: (id: number) => queryOptions({ queryKey: queryKeys.product(id), queryFn: () => api.getProduct(id) }),
  customers: (filter: CustomerFilter) => queryOptions({ queryKey: queryKeys.customers(filter), queryFn: () => api.searchCustomers(filter) }),
  findVehicle: (text: string) => queryOptions({ queryKey: queryKeys.findVehicle(text), queryFn: () => api.findVehicle(text) }),
  customersWithPhone: (phone: string, except: number | null) =>
    queryOptions({ queryKey: queryKeys.customersWithPhone(phone, except), queryFn: () => api.customersWithPhone(phone, except) }),
  /** The key holds only the text: the rest of the merge dialog's filter never changes. */
  mergeSearch: (filter: CustomerFilter) => queryOptions({ queryKey: queryKeys.mergeSearch(filter.q), queryFn: () => api.searchCustomers(filter) }),
  suppliers: (q: string, includeInactive: boolean) =>
    queryOptions({ queryKey: queryKeys.suppliers(q, includeInactive), queryFn: () => api.listSuppliers(q, includeInactive) }),
  staff: (includeInactive: boolean) => queryOptions({ queryKey: queryKeys.staff(includeInactive), queryFn: () => api.listStaff(includeInactive) }),
  warehouses: () => queryOptions({ queryKey: queryKeys.warehouses, queryFn: () => api.listWarehouses() }),
  paymentTypes: () => queryOptions({ queryKey: queryKeys.paymentTypes, queryFn: () => api.listPaymentTypes() }),
  freeServices: () => queryOptions({ queryKey: queryKeys.freeServices, queryFn: () => api.listFreeServices() }),
  posContext: () => queryOptions({ queryKey: queryKeys.posContext, queryFn: () => api.posContext() }),
  visitSummary: (customerId: number, vehicleId: number | null) =>
    queryOptions({ queryKey: queryKeys.visitSummary(customerId, vehicleId), queryFn: () => api.visitSummary(customerId, vehicleId) }),
  invoices: (filter: InvoiceFilter) => queryOptions({ queryKey: queryKeys.invoices(filter), queryFn: () => api.listInvoices(filter) }),
  invoice: (id: number) => queryOptions({ queryKey: queryKeys.invoice(id), queryFn: () => api.getInvoice(id) }),
  returns: (invoiceId: number) => queryOptions({ queryKey: queryKeys.returns(invoiceId), queryFn: () => api.listReturns(invoiceId) }),
  held: () => queryOptions({ queryKey: queryKeys.held, queryFn: () => api.listHeld() }),
  invoiceSettings: () => queryOptions({ queryKey: queryKeys.invoiceSettings, queryFn: () => api.invoiceSettings() }),
  stock: (filter: StockFilter) => queryOptions({ queryKey: queryKeys.stock(filter), queryFn: () => api.stockList(filter) }),
  /** One page of `limit` rows from the newest; the limit goes last in the key. */
  stockLog: (variantId: number, warehouseId: number | null, limit: number) =>
    queryOptions({
      queryKey: [...queryKeys.stockLog(variantId, warehouseId), limit] as const,
      queryFn: () => api.stockLog(variantId, warehouseId, limit, 0),
    }),
  purchases: (filter: PoFilter) => queryOptions({ queryKey: queryKeys.purchases(filter), queryFn: () => api.listPurchaseOrders(filter) }),
  purchase: (id: number) => queryOptions({ queryKey: queryKeys.purchase(id), queryFn: () => api.getPurchaseOrder(id) }),
  supplierLedger: (supplierId: number) =>
    queryOptions({ queryKey: queryKeys.supplierLedger(supplierId), queryFn: () => api.supplierLedger(supplierId) }),
  reorder: (supplierId: number | null) => queryOptions({ queryKey: queryKeys.reorder(supplierId), queryFn: () => api.reorderList(supplierId) }),
  batches: (filter: BatchFilter) => queryOptions({ queryKey: queryKeys.batches(filter), queryFn: () => api.listBatches(filter) }),
  serials: (q: string) => queryOptions({ queryKey: queryKeys.serials(q), queryFn: () => api.serialLookup(q) }),
  variantLots: (variantId: number, warehouseId: number | null) =>
    queryOptions({ queryKey: queryKeys.variantLots(variantId, warehouseId), queryFn: () => api.variantLots(variantId, warehouseId) }),
  transfers: () => queryOptions({ queryKey: queryKeys.transfers, queryFn: () => api.listTransfers() }),
  customerAccount: (customerId: number) =>
    queryOptions({ queryKey: queryKeys.customerAccount(customerId), queryFn: () => api.customerAccount(customerId) }),
  receivables: () => queryOptions({ queryKey: queryKeys.receivables, queryFn: () => api.receivables() }),
  recovery: (dateFrom: string, dateTo: string) =>
    queryOptions({ queryKey: queryKeys.recovery(dateFrom, dateTo), queryFn: () => api.recovery(dateFrom, dateTo) }),
  promises: (days: number) => queryOptions({ queryKey: queryKeys.promises(days), queryFn: () => api.promises(days) }),
  cashDay: (businessDate: string | null) => queryOptions({ queryKey: queryKeys.cashDay(businessDate), queryFn: () => api.cashDay(businessDate) }),
  tips: (invoiceId: number | null) => queryOptions({ queryKey: queryKeys.tips(invoiceId), queryFn: () => api.listTips(invoiceId) }),
  moneyCategories: (kind: MoneyKind) => queryOptions({ queryKey: queryKeys.moneyCategories(kind), queryFn: () => api.moneyCategories(kind) }),
  money: (kind: MoneyKind, filter: MoneyFilter) =>
    queryOptions({ queryKey: queryKeys.money(kind, filter), queryFn: () => api.listMoney(kind, filter) }),
  reports: () => queryOptions({ queryKey: queryKeys.reports, queryFn: () => api.listReports() }),
  /** Every row of the report in one answer. */
  report: (id: ReportId, filter: ReportFilter) =>
    queryOptions({ queryKey: queryKeys.report(id, filter), queryFn: () => api.runReport(id, filter, null) }),
  /** The report's first `rows` rows, with the totals of the whole report. */
  reportFirstRows: (id: ReportId, filter: ReportFilter, rows: number) =>
    queryOptions({ queryKey: [...queryKeys.report(id, filter), 'first'] as const, queryFn: () => api.runReport(id, filter, rows) }),
  dashboard: () => queryOptions({ queryKey: queryKeys.dashboard, queryFn: () => api.dashboard() }),
  analytics: (filter: AnalyticsFilter) => queryOptions({ queryKey: queryKeys.analytics(filter), queryFn: () => api.analytics(filter) }),
  due: (filter: DueFilter) => queryOptions({ queryKey: queryKeys.due(filter), queryFn: () => api.dueList(filter) }),
  reminderRules: () => queryOptions({ queryKey: queryKeys.reminderRules, queryFn: () => api.reminderRules() }),
  jobBoard: (q: string) => queryOptions({ queryKey: queryKeys.jobBoard(q), queryFn: () => api.jobBoard(q) }),
  labourCommission: () => queryOptions({ queryKey: queryKeys.labourCommission, queryFn: () => api.labourCommission() }),
  coupons: (q: string, includeInactive: boolean) =>
    queryOptions({ queryKey: queryKeys.coupons(q, includeInactive), queryFn: () => api.listCoupons(q, includeInactive) }),
  loyalty: (customerId: number) => queryOptions({ queryKey: queryKeys.loyalty(customerId), queryFn: () => api.loyaltyAccount(customerId) }),
  retailSettings: () => queryOptions({ queryKey: queryKeys.retailSettings, queryFn: () => api.retailSettings() }),
  regionalSettings: () => queryOptions({ queryKey: queryKeys.regionalSettings, queryFn: () => api.regionalSettings() }),
  targets: (year: number) => queryOptions({ queryKey: queryKeys.targets(year), queryFn: () => api.salesTargets(year) }),
  warranties: (q: string) => queryOptions({ queryKey: queryKeys.warranties(q), queryFn: () => api.warrantyLookup(q) }),
  quickSale: () => queryOptions({ queryKey: queryKeys.quickSale, queryFn: () => api.quickSaleItems() }),
};
