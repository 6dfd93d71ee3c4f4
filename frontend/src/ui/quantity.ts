// Quantities in milli-units and the unit a line is sold in, as the stock, purchase, return and
// counter screens show and check them.

import type { DraftLine, UnitChoice } from '../bridge/bindings.gen';
import { formatNumber, parseQty } from '../i18n/format';

/** A quantity in the region's number format, at most three decimals: 1500 reads "1.5". */
export function formatQtyNumber(milli: number): string {
  return formatNumber(milli / 1000, 3);
}

/** The quantity followed by its unit code when there is one: "1.5 kg". */
export function formatQtyWithUnit(milli: number, unitCode: string | null): string {
  const qty = formatQtyNumber(milli);
  return unitCode ? `${qty} ${unitCode}` : qty;
}

/** A quantity a line may take: not missing, not zero, and whole unless the unit is fractional. */
export function isAllowedQty(milli: number | null, fractional: boolean): boolean {
  if (milli === null || milli === 0) return false;
  return fractional || milli % 1000 === 0;
}

/** The typed quantity when it is above zero, else null. */
export function parsePositiveQty(text: string): number | null {
  const milli = parseQty(text);
  return milli !== null && milli > 0 ? milli : null;
}

/** "1 kg = 1,000 g". */
export function conversionText(fromCode: string, factorMilli: number, toCode: string): string {
  return `1 ${fromCode} = ${formatQtyNumber(factorMilli)} ${toCode}`;
}

/** The line sold in the chosen unit, at that unit's price; the base unit is sent as no unit. */
export function withSaleUnit(line: DraftLine, choice: UnitChoice): DraftLine {
  return {
    ...line,
    saleUnitId: choice.source === 'base' ? null : choice.unitId,
    unitPricePaisa: choice.pricePaisa,
  };
}

/** The choice a line's sale unit names; the base unit when the line names none. */
export function findUnitChoice(choices: readonly UnitChoice[], saleUnitId: number | null): UnitChoice | undefined {
  if (saleUnitId === null) return choices.find((c) => c.source === 'base');
  return choices.find((c) => c.unitId === saleUnitId);
}

/**
 * What a quantity costs at a price per unit, in whole paisa, halves away from zero. Worked in
 * BigInt: milli-units times paisa easily passes the 2^53 that a Number holds exactly.
 */
export function amountOfQty(qtyMilli: number, pricePaisa: number): number {
  const product = BigInt(qtyMilli) * BigInt(pricePaisa);
  const magnitude = product < 0n ? -product : product;
  const rounded = (magnitude + 500n) / 1000n;
  return Number(product < 0n ? -rounded : rounded);
}
