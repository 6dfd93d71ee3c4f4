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
}

/** The bill's lines with their editors; the preview's lines match the cart's by position. */
export function LinesTable({ lines, preview, settings, around, onLines }: LinesTableProps) {
  const { t } = useTranslation();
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
              onRemove={() => onLines(lines.filter((_, j) => j !== i))}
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
