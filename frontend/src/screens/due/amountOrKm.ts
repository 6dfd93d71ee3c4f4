import { formatMoney, formatNumber } from '../../i18n/format';
import type { DueRow } from '../../bridge/bindings.gen';

/** The amount owed, else the km the vehicle is due at (with " km" on screen), else nothing. */
export function amountOrKm(row: Pick<DueRow, 'amountPaisa' | 'dueKm'>, withUnit: boolean): string {
  if (row.amountPaisa !== null) return formatMoney(row.amountPaisa);
  if (row.dueKm !== null) return formatNumber(row.dueKm, 0) + (withUnit ? ' km' : '');
  return '';
}
