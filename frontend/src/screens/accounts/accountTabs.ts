export const accountTabs = ['cash', 'expenses', 'revenue', 'receivables', 'recovery', 'tips'] as const;

export type AccountTab = (typeof accountTabs)[number];

/** The tab named in the address, or the cash tab for anything else. */
export function tabFromParam(param: string | null): AccountTab {
  return (accountTabs as readonly string[]).includes(param ?? '') ? (param as AccountTab) : 'cash';
}

/** The first day of the month of a "YYYY-MM-DD" business date. */
export function monthStart(date: string): string {
  return `${date.slice(0, 7)}-01`;
}

/** Managers and admins may look at other days and cancel manual cash entries. */
export function managesCash(role: string | undefined): boolean {
  return role === 'admin' || role === 'manager';
}
