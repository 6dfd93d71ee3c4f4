// How a report cell reads on screen, in print and in the analytics tables.

import type { Cell, ColKind } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { formatMoney, formatNumber, formatQty } from '../i18n/format';

export function isNumericKind(kind: ColKind): boolean {
  return kind === 'money' || kind === 'qty' || kind === 'int' || kind === 'percent';
}

/** Basis points as a percentage with exactly two decimals, worked in integers (1234 gives 12.34%). */
export function basisPointsText(bp: number): string {
  const abs = Math.abs(Math.trunc(bp));
  return `${bp < 0 ? '-' : ''}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}%`;
}

/** Basis points with exactly one decimal, worked in integers (2350 gives 23.5%). */
export function repeatRateText(bp: number): string {
  const tenths = Math.trunc(bp / 10);
  return `${Math.floor(tenths / 10)}.${tenths % 10}%`;
}

export function formatCell(cell: Cell | undefined, kind: ColKind): string {
  if (!cell) return '';
  if (cell.value !== null) {
    switch (kind) {
      case 'money':
        return formatMoney(cell.value);
      case 'qty':
        return formatQty(cell.value);
      case 'percent':
        return basisPointsText(cell.value);
      default:
        return formatNumber(cell.value);
    }
  }
  if (cell.text === null) return '';
  if (kind === 'date' && /^\d{4}-\d{2}-\d{2}$/.test(cell.text)) return formatDate(cell.text);
  return cell.text;
}

/** Below zero: shown in red in the body of a table (never in its totals row). */
export function isNegative(cell: Cell | undefined): boolean {
  return cell !== undefined && cell.value !== null && cell.value < 0;
}
