// The counter's working copy of one sale: an `InvoiceDraft` exactly as the native side takes it.
// The page builds and merges lines here but never prices them: prices, totals and stock come
// back from the preview.

import type { DraftLine, InvoiceDraft, InvoiceSettings, LineKind, PosLayout, ProductKind, ProductRow } from '../../bridge/bindings.gen';

/** A fresh bill: walk-in, cash, no lines; delivery starts at the shop's usual charge when it has one. */
export function newCart(layout: PosLayout, settings?: InvoiceSettings | null): InvoiceDraft {
  return {
    layout,
    customerId: null,
    walkinName: '',
    walkinPhone: '',
    vehicleId: null,
    odometerKm: null,
    intervalKm: null,
    gstInvoice: false,
    gstInvoiceNo: '',
    lines: [],
    invoiceDiscountKind: 'none',
    invoiceDiscountValue: 0,
    serviceChargesPaisa: 0,
    shippingPaisa: settings?.shippingEnabled ? settings.shippingDefaultPaisa : 0,
    payments: [],
    cashTenderedPaisa: null,
    collectPreviousPaisa: 0,
    collectPreviousTypeId: null,
    promissoryDate: null,
    salesPersonId: null,
    serviceMen: [],
    dockStation: null,
    additionalText: '',
    notes: '',
  };
}

const LINE_KIND: Record<ProductKind, LineKind> = {
  stock: 'product',
  service: 'service',
  package: 'package',
  membership: 'membership',
};

/**
 * The line an item adds. It starts in the unit the counter offers first (when that is not the base
 * unit) at that unit's price; buy-backs always go back in the base unit, as a negative quantity.
 * The catalogue's discounted price is left to the engine.
 */
export function lineFromProduct(row: ProductRow, qtyMilli: number, buyback: boolean, vehicleType: string | null): DraftLine {
  const inSaleUnit = !buyback && row.kind === 'stock' && row.saleUnitId !== null && row.salePricePaisa !== null;
  return {
    kind: buyback ? 'buyback' : LINE_KIND[row.kind],
    variantId: row.variantId,
    freeServiceId: null,
    qtyMilli: buyback ? -Math.abs(qtyMilli) : qtyMilli,
    saleUnitId: inSaleUnit ? row.saleUnitId : null,
    unitPricePaisa: inSaleUnit ? (row.salePricePaisa as number) : row.retailPricePaisa,
    discountedPricePaisa: null,
    lineDiscountPaisa: 0,
    vehicleType: row.kind === 'package' ? (vehicleType ?? 'car') : null,
    serials: [],
    batchId: null,
  };
}

/** Work with no product behind it: what was done and who did it are typed on the line. */
export function labourLine(staffId: number | null): DraftLine {
  return {
    kind: 'service',
    variantId: null,
    freeServiceId: null,
    qtyMilli: 1000,
    unitPricePaisa: 0,
    discountedPricePaisa: null,
    lineDiscountPaisa: 0,
    vehicleType: null,
    serials: [],
    batchId: null,
    description: '',
    staffId,
    tyrePositions: [],
    membershipId: null,
  };
}

export function isLabourLine(line: DraftLine): boolean {
  return line.kind === 'service' && line.variantId === null && line.freeServiceId === null;
}

/** Where a tyre can go: front and rear on a bike, four wheels and the spare on anything else. */
export function tyrePositionsFor(vehicleType: string | null): string[] {
  return vehicleType === 'bike' ? ['F', 'R'] : ['FL', 'FR', 'RL', 'RR', 'SPARE'];
}

function takesMore(line: DraftLine, added: DraftLine): boolean {
  return (
    line.variantId !== null &&
    line.variantId === added.variantId &&
    line.kind === added.kind &&
    (line.saleUnitId ?? null) === (added.saleUnitId ?? null) &&
    line.kind !== 'package' &&
    line.lineDiscountPaisa === 0 &&
    line.discountedPricePaisa === null
  );
}

/**
 * Adds a line, or its quantity to the first line of the same item sold the same way. A line that
 * got its own discount is left alone, so a repeat scan after a discount starts a new line; wash
 * packages are one line per wash.
 */
export function mergeLine(lines: readonly DraftLine[], added: DraftLine): { lines: DraftLine[]; index: number } {
  const index = lines.findIndex((line) => takesMore(line, added));
  if (index < 0) return { lines: [...lines, added], index: lines.length };
  const merged = lines.map((line, i) => (i === index ? { ...line, qtyMilli: line.qtyMilli + added.qtyMilli } : line));
  return { lines: merged, index };
}
