import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import type { TransferLineDraft } from './transferForm';

export interface TransferLinesProps {
  lines: readonly TransferLineDraft[];
  onChange: (lines: TransferLineDraft[]) => void;
}

/** The items of a transfer: quantity, serial numbers of serialised items, and removal. */
export function TransferLines({ lines, onChange }: TransferLinesProps) {
  const { t } = useTranslation();
  const edit = (index: number, change: Partial<TransferLineDraft>) => onChange(lines.map((line, i) => (i === index ? { ...line, ...change } : line)));

  return (
    <ul data-testid="transfer-lines" className="flex max-h-64 flex-col gap-2 overflow-y-auto">
      {lines.map((line, i) => (
        <li key={i} className="flex items-start gap-2 border-b pb-2">
          <div className="flex flex-1 flex-col gap-1">
            <span dir="auto" className="font-medium">
              {line.name}
            </span>
            {line.isSerialized && (
              <textarea
                rows={2}
                aria-label={t('purchases.serialsFor', { name: line.name })}
                placeholder={t('purchases.serialsHint')}
                className="rounded-md border border-input bg-background px-2 py-1 font-mono text-sm"
                value={line.serials}
                onChange={(e) => edit(i, { serials: e.target.value })}
              />
            )}
          </div>
          <Input
            inputMode="decimal"
            aria-label={t('stock.qty')}
            className="w-28 text-end tabular"
            value={line.qty}
            onChange={(e) => edit(i, { qty: e.target.value })}
          />
          <Button variant="ghost" size="icon" aria-label={t('pos.remove', { n: i + 1 })} onClick={() => onChange(lines.filter((_, j) => j !== i))}>
            <Trash2 size={16} aria-hidden="true" />
          </Button>
        </li>
      ))}
    </ul>
  );
}
