import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import type { DraftLine, InvoicePreview, InvoiceSettings } from '../../bridge/bindings.gen';
import { Alert } from '../../ui/Alert';
import { LineRow, type LineSurroundings } from './LineRow';

export interface LinesTableProps {
  lines: readonly DraftLine[];
  preview: InvoicePreview | null;
  settings: InvoiceSettings;
  around: LineSurroundings;
  onLines: (lines: DraftLine[]) => void;
  /** Takes the focus when the last line is removed. */
  onEmptied: () => void;
}

/** The bill's lines with their editors; the preview's lines match the cart's by position. */
export function LinesTable({ lines, preview, settings, around, onLines, onEmptied }: LinesTableProps) {
  const { t } = useTranslation();
  // Rows are keyed by position, so removing the bottom row unmounts the button that had the focus:
  // it goes to the row above's remove button, or to the item box once the bill is empty.
  const removeButtons = useRef<(HTMLButtonElement | null)[]>([]);
  const focusAfterRemoval = useRef<number | null>(null);
  useEffect(() => {
    const row = focusAfterRemoval.current;
    if (row === null) return;
    focusAfterRemoval.current = null;
    if (row < 0) onEmptied();
    else removeButtons.current[row]?.focus();
  }, [lines, onEmptied]);
  const remove = (i: number) => {
    if (i === lines.length - 1) focusAfterRemoval.current = i - 1;
    onLines(lines.filter((_, j) => j !== i));
  };
  const warningsOf = (line: number) => (preview?.warnings ?? []).filter((w) => w.line === line).map((w) => w.key);
  const itemized = settings.itemizedDiscounts;

  return (
    <div className="grid gap-2">
      <table data-testid="pos-lines" className="w-full text-sm">
        <thead>
          <tr className="border-b text-start text-muted-foreground">
            <th className="py-1 pe-2 text-start font-medium">#</th>
            <th className="py-1 pe-2 text-start font-medium">{t('pos.columns.item')}</th>
            <th className="py-1 pe-2 text-start font-medium">{t('pos.columns.qty')}</th>
            <th className="py-1 pe-2 text-end font-medium">{t('pos.columns.price')}</th>
            {itemized && <th className="py-1 pe-2 text-end font-medium">{t('pos.columns.disc')}</th>}
            <th className="py-1 pe-2 text-end font-medium">{t('pos.columns.amount')}</th>
            <th className="w-10" />
          </tr>
        </thead>
        <tbody>
          {lines.map((line, i) => (
            <LineRow
              key={i}
              index={i}
              line={line}
              resolved={preview?.lines[i]}
              totals={preview?.totals.lines[i]}
              warnings={warningsOf(i + 1)}
              priceEditable={settings.priceEditMode === 'editable'}
              itemizedDiscounts={itemized}
              around={around}
              onChange={(changed) => onLines(lines.map((l, j) => (j === i ? changed : l)))}
              onRemove={() => remove(i)}
              removeRef={(el) => (removeButtons.current[i] = el)}
            />
          ))}
        </tbody>
      </table>
      {lines.length === 0 && <p className="py-4 text-center text-muted-foreground">{t('pos.emptyLines')}</p>}
      {warningsOf(0).map((key) => (
        <Alert key={key}>{t(key)}</Alert>
      ))}
    </div>
  );
}
