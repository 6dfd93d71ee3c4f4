import type { CashDay, CashMove, CashSummary, DayClose } from '../bridge/bindings.gen';

// A cash day as cash_day answers it, with only what a test sets filled in.
export function cashSummaryRecord(fields: Partial<CashSummary> = {}): CashSummary {
  return {
    businessDate: '2026-10-09',
    openingPaisa: 0,
    openingSource: 'none',
    openingFrom: null,
    lines: [],
    cashInPaisa: 0,
    cashOutPaisa: 0,
    expectedPaisa: 0,
    nonCash: [],
    ...fields,
  };
}

export function cashMoveRecord(fields: Omit<CashMove, 'userName'> & Partial<CashMove>): CashMove {
  return { userName: null, ...fields };
}

export function dayCloseRecord(fields: Pick<DayClose, 'status' | 'expectedPaisa' | 'countedPaisa' | 'differencePaisa' | 'denominations'>): DayClose {
  return {
    note: '',
    closedAt: '2026-10-09T16:00:00.000Z',
    closedBy: null,
    reopenedAt: null,
    reopenReason: null,
    ...fields,
  };
}

export function cashDayRecord(fields: Partial<CashDay> = {}): CashDay {
  return {
    businessDate: '2026-10-09',
    isToday: true,
    summary: cashSummaryRecord(),
    movements: [],
    entries: [],
    close: null,
    shifts: [],
    ...fields,
  };
}
