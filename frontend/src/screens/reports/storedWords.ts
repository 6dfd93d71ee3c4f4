// Report columns whose cells hold a stored state ("received", "in_stock"): on screen they read in
// the words every other screen uses for that state. Exports keep the stored bytes.

import type { TFunction } from 'i18next';

import type { Cell, Column, ReportId } from '../../bridge/bindings.gen';
import { formatCell } from '../../lib/formatCell';

/** The catalogue family naming each column's states, by report and column key. */
const stateWords: Partial<Record<ReportId, Record<string, string>>> = {
  purchases: { status: 'purchases.statuses' },
  serials: { status: 'serials.statuses' },
  returns: { refundMethod: 'print.refundMethods' },
  exchanges: { settlement: 'reports.settlements' },
};

/** A cell as the report table shows it: a known state in words, anything else as `formatCell` has it. */
export function screenCellText(t: TFunction, report: ReportId, column: Column, cell: Cell | undefined): string {
  const family = stateWords[report]?.[column.key];
  const stored = cell?.text;
  if (family && stored) return t(`${family}.${stored}`, { defaultValue: stored });
  return formatCell(cell, column.kind);
}
