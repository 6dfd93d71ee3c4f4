// The product record the form edits, and the small rules of its boxes.

import type { Category, MembershipPlan, Module, PackagePrice, PartNumber, ProductData, ProductKind } from '../../bridge/bindings.gen';
import { scaledDecimal } from '../../lib/decimalText';
import { treeOrder } from './categoryTree';

export function emptyProduct(): ProductData {
  return {
    kind: 'stock',
    name: '',
    name2: '',
    code: '',
    barcode: '',
    brandId: null,
    categoryId: null,
    details: '',
    unitId: null,
    retailPricePaisa: 0,
    discountedPricePaisa: null,
    costPaisa: 0,
    reorderPointMilli: 0,
    autoReorder: false,
    preferredSupplierId: null,
    reminderDays: null,
    reminderKm: null,
    commissionKind: 'inherit',
    commissionValue: 0,
    parentProductId: null,
    isSerialized: false,
    hasBatches: false,
    warrantyMonths: 0,
    rackLocation: '',
    oilGrade: '',
    isActive: true,
    attributes: [],
    tyre: null,
    partNumbers: [],
    fitments: [],
    packagePrices: [],
    packQtyMilli: null,
    purchaseUnits: [],
    membership: null,
    packageSupplies: [],
    quickSale: false,
    options: [],
    variants: [],
  };
}

/** The kinds a shop can add: stock always, the others with their modules. */
export function kindsOffered(modules: readonly Module[]): ProductKind[] {
  const kinds: ProductKind[] = ['stock'];
  if (modules.includes('services')) kinds.push('service');
  if (modules.includes('wash_packages')) kinds.push('package', 'membership');
  return kinds;
}

/** "Reorder at": everything but digits and "." is dropped; unreadable reads as 0. */
export function reorderMilliOf(text: string): number {
  return scaledDecimal(text.replace(/[^\d.]/g, ''), 3) ?? 0;
}

/** A percent box in basis points; unreadable reads as 0. */
export function percentBpOf(text: string): number {
  return scaledDecimal(text, 2) ?? 0;
}

export const vehicleTypes = ['bike', 'car', 'suv', 'van', 'pickup', 'truck', 'rickshaw', 'other'] as const;

/** A package's price for one vehicle type replaced (moved to the end), or removed with null. */
export function withPackagePrice(prices: readonly PackagePrice[], vehicleType: string, pricePaisa: number | null): PackagePrice[] {
  const others = prices.filter((p) => p.vehicleType !== vehicleType);
  return pricePaisa === null ? others : [...others, { vehicleType, pricePaisa }];
}

/** The record after a change of kind: a package without prices starts with the car at the sale price. */
export function withKind(data: ProductData, kind: ProductKind): ProductData {
  if (kind !== 'package' || data.packagePrices.length > 0) return { ...data, kind };
  return { ...data, kind, packagePrices: [{ vehicleType: 'car', pricePaisa: data.retailPricePaisa }] };
}

/**
 * The record as sent. Sections that follow the kind keep their values in the form while another
 * kind is chosen (so switching back restores them), but are not sent with a kind that has none.
 */
export function recordForKind(data: ProductData): ProductData {
  const { kind } = data;
  return {
    ...data,
    membership: kind === 'membership' ? data.membership : null,
    packagePrices: kind === 'package' ? data.packagePrices : [],
    packageSupplies: kind === 'package' ? data.packageSupplies : [],
    options: kind === 'stock' ? data.options : [],
    variants: kind === 'stock' ? data.variants : [],
  };
}

/** Whether an amount box is on the form for a kind: a hidden box keeps its text but is not checked. */
export function amountBoxShown(kind: ProductKind, box: string): boolean {
  if (box.startsWith('package-price-')) return kind === 'package';
  if (box === 'cost' || box === 'commission') return kind === 'stock';
  return true;
}

export type MembershipKind = 'count' | 'period';

/** The plan after choosing its kind ("" for none), keeping what still applies of the current one. */
export function membershipFor(kind: MembershipKind | '', current: MembershipPlan | null): MembershipPlan | null {
  if (kind === '') return null;
  return {
    kind,
    washes: kind === 'count' ? (current?.washes ?? 5) : null,
    days: current?.days ?? (kind === 'period' ? 30 : null),
  };
}

/** The first number is the part number; those after it are alternates until changed. */
export function newPartNumber(existing: readonly PartNumber[]): PartNumber {
  return { kind: existing.length === 0 ? 'part' : 'alternate', number: '' };
}

/** The form's category choices: active ones and the one already chosen, in tree order. */
export function categoryChoices(categories: readonly Category[], chosenId: number | null): Category[] {
  return treeOrder(categories.filter((c) => c.isActive || c.id === chosenId));
}
