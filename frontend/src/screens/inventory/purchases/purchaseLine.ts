// A line of the purchase form and the sums and records built from the form. The commands own
// costs, stock and payables; the page only converts costs between units and shows running totals.

import { api } from '../../../bridge/api';
import type { ImageChange, PayNow, PoInput, PoView, UnitChoice } from '../../../bridge/bindings.gen';
import { formatQty, parseQty } from '../../../i18n/format';
import { amountOfQty } from '../../../ui/quantity';

/** A unit a purchase line can be entered in; the base unit has no id. */
export interface PurchaseLineUnit {
  unitId: number | null;
  code: string;
  factorMilli: number;
  isFractional: boolean;
}

export interface PurchaseLine {
  variantId: number;
  name: string;
  baseUnit: string | null;
  units: PurchaseLineUnit[];
  unitId: number | null;
  qty: string;
  pricePaisa: number;
  retailPaisa: number | null;
  discountedPaisa: number | null;
  updatePrices: boolean;
  batchNo: string;
  expiryDate: string;
  serials: string;
  hasBatches: boolean;
  isSerialized: boolean;
}

/** The item a line starts from: a search result, or a reorder row named by its product. */
export interface PurchaseItem {
  id: number;
  variantId: number;
  name: string;
}

export interface PurchaseFormState {
  supplierId: number | null;
  warehouseId: number | null;
  billNo: string;
  lines: PurchaseLine[];
  discountPaisa: number;
  chargesPaisa: number;
  notes: string;
  billImage: ImageChange;
  paidPaisa: number | null;
  paymentTypeId: number | null;
}

export function emptyPurchaseForm(supplierId: number | null): PurchaseFormState {
  return {
    supplierId,
    warehouseId: null,
    billNo: '',
    lines: [],
    discountPaisa: 0,
    chargesPaisa: 0,
    notes: '',
    billImage: { kind: 'keep' },
    paidPaisa: null,
    paymentTypeId: null,
  };
}

/** The line's quantity in milli-units; an unreadable text counts as nothing. */
export function lineQtyMilli(line: Pick<PurchaseLine, 'qty'>): number {
  return parseQty(line.qty) ?? 0;
}

export function lineAmount(line: Pick<PurchaseLine, 'qty' | 'pricePaisa'>): number {
  return amountOfQty(lineQtyMilli(line), line.pricePaisa);
}

export interface PurchaseTotals {
  subtotalPaisa: number;
  totalPaisa: number;
}

export function purchaseTotals(form: Pick<PurchaseFormState, 'lines' | 'discountPaisa' | 'chargesPaisa'>): PurchaseTotals {
  const subtotalPaisa = form.lines.reduce((sum, line) => sum + lineAmount(line), 0);
  return { subtotalPaisa, totalPaisa: subtotalPaisa - form.discountPaisa + form.chargesPaisa };
}

export function chosenUnit(line: Pick<PurchaseLine, 'units' | 'unitId'>): PurchaseLineUnit {
  return line.units.find((u) => u.unitId === line.unitId) ?? line.units[0];
}

/** The line bought in another unit: the cost per unit follows the unit's size, halves upward. */
export function withUnit(line: PurchaseLine, unitId: number | null): PurchaseLine {
  const from = chosenUnit(line);
  const to = line.units.find((u) => u.unitId === unitId);
  if (!to) return line;
  const scaled = BigInt(line.pricePaisa) * BigInt(to.factorMilli);
  const pricePaisa = Number((scaled * 2n + BigInt(from.factorMilli)) / (2n * BigInt(from.factorMilli)));
  return { ...line, unitId, pricePaisa };
}

/** Serial numbers as typed: one per line or separated by commas, blanks dropped. */
export function splitSerials(text: string): string[] {
  return text
    .split(/[\n,]/)
    .map((s) => s.trim())
    .filter((s) => s !== '');
}

function baseUnitChoice(baseUnit: string | null): PurchaseLineUnit {
  return { unitId: null, code: baseUnit ?? '', factorMilli: 1000, isFractional: baseUnit === null };
}

/**
 * A new line for the item: the base unit, the given quantity, the product's cost and prices. A
 * product whose units cannot be read is bought in its base unit only.
 */
export async function purchaseLineFromProduct(item: PurchaseItem, qtyMilli: number, unitCodes: ReadonlyMap<number, string>): Promise<PurchaseLine> {
  const [product, choices] = await Promise.all([api.getProduct(item.id), api.productUnits(item.id).catch((): UnitChoice[] => [])]);
  const data = product.data;
  const baseUnit = data.unitId !== null ? (unitCodes.get(data.unitId) ?? null) : null;
  const base = choices.find((c) => c.source === 'base');
  const units = [
    { ...baseUnitChoice(baseUnit), isFractional: base ? base.isFractional : true },
    ...choices
      .filter((c) => c.source !== 'base')
      .map((c) => ({ unitId: c.unitId, code: c.code, factorMilli: c.factorMilli, isFractional: c.isFractional })),
  ];
  return {
    variantId: item.variantId,
    name: item.name,
    baseUnit,
    units,
    unitId: null,
    qty: formatQty(qtyMilli),
    pricePaisa: data.costPaisa,
    retailPaisa: data.retailPricePaisa,
    discountedPaisa: data.discountedPricePaisa,
    updatePrices: false,
    batchNo: '',
    expiryDate: '',
    serials: '',
    hasBatches: data.hasBatches,
    isSerialized: data.isSerialized,
  };
}

/** The form of an order being edited: each line keeps the unit it was ordered in. */
export function formFromView(view: PoView): PurchaseFormState {
  return {
    ...emptyPurchaseForm(view.supplierId),
    warehouseId: view.warehouseId,
    billNo: view.supplierInvoiceNo,
    discountPaisa: view.discountPaisa,
    chargesPaisa: view.otherChargesPaisa,
    notes: view.notes,
    lines: view.items.map((item) => ({
      variantId: item.variantId,
      name: item.name,
      baseUnit: item.baseUnitCode,
      units: [{ unitId: item.unitId, code: item.unitCode ?? item.baseUnitCode ?? '', factorMilli: item.factorMilli, isFractional: true }],
      unitId: item.unitId,
      qty: formatQty(item.qtyOrderedMilli),
      pricePaisa: item.pricePaisa,
      retailPaisa: item.retailPricePaisa,
      discountedPaisa: item.discountedPricePaisa,
      updatePrices: item.updatePrices,
      batchNo: item.batchNo,
      expiryDate: item.expiryDate ?? '',
      serials: '',
      hasBatches: item.hasBatches,
      isSerialized: item.isSerialized,
    })),
  };
}

export function poInputOf(form: PurchaseFormState): PoInput {
  return {
    supplierId: form.supplierId,
    warehouseId: form.warehouseId,
    supplierInvoiceNo: form.billNo,
    lines: form.lines.map((line) => ({
      variantId: line.variantId,
      unitId: line.unitId,
      qtyMilli: lineQtyMilli(line),
      pricePaisa: line.pricePaisa,
      retailPricePaisa: line.updatePrices ? line.retailPaisa : null,
      discountedPricePaisa: line.updatePrices ? line.discountedPaisa : null,
      updatePrices: line.updatePrices,
      batchNo: line.batchNo,
      mfgDate: null,
      expiryDate: line.expiryDate === '' ? null : line.expiryDate,
      serials: splitSerials(line.serials),
    })),
    discountPaisa: form.discountPaisa,
    otherChargesPaisa: form.chargesPaisa,
    notes: form.notes,
    billImage: form.billImage,
  };
}

/** What stock in pays at once: only a supplier can be bought from on credit. */
export function payNowOf(form: PurchaseFormState, totalPaisa: number): PayNow {
  const amountPaisa = form.supplierId === null ? 0 : (form.paidPaisa ?? totalPaisa);
  return { amountPaisa, paymentTypeId: form.paymentTypeId, reference: '' };
}
