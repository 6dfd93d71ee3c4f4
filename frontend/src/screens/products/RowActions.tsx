import type { ReactNode } from 'react';

/** The last cell of a reference table's row: its buttons at the end, for those who may edit. */
export function RowActions({ shown, children }: { shown: boolean; children: ReactNode }) {
  return <td className="px-3 py-1">{shown && <div className="flex justify-end gap-1">{children}</div>}</td>;
}
