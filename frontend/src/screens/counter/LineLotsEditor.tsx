import { useQuery } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { BatchRow, DraftLine } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { formatDate } from '../../i18n/dates';
import { formatQty } from '../../i18n/format';

export interface LineLotsEditorProps {
  line: DraftLine;
  serialized: boolean;
  batched: boolean;
  onChange: (patch: Partial<DraftLine>) => void;
}

function batchText(batch: BatchRow, expired: string): string {
  const parts = [batch.batchNo || '—', batch.expiryDate ? formatDate(batch.expiryDate) : null, formatQty(batch.qtyMilli)];
  const text = parts.filter((p) => p !== null).join(' · ');
  return batch.expired ? `${text} (${expired})` : text;
}

/**
 * The serials and the batch of a stock line. Every serial scanned is one unit, so the line's
 * quantity follows the serials (never below one). Expired batches are listed but cannot be chosen.
 */
export function LineLotsEditor({ line, serialized, batched, onChange }: LineLotsEditorProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const variantId = line.variantId;
  const lots = useQuery({
    ...queries.variantLots(variantId ?? 0, null),
    enabled: variantId !== null,
    staleTime: 10_000,
  });
  const serials = line.serials ?? [];
  const setSerials = (next: string[]) => onChange({ serials: next, qtyMilli: Math.max(next.length, 1) * 1000 });
  const take = () => {
    const serial = text.trim();
    if (serial !== '' && !serials.includes(serial)) setSerials([...serials, serial]);
    setText('');
  };
  const listId = `serials-${variantId}`;

  return (
    <div className="mt-1 grid gap-1">
      {serialized && (
        <div className="flex flex-wrap items-center gap-1">
          {serials.map((serial) => (
            <span key={serial} className="inline-flex items-center gap-1 rounded bg-muted px-1 font-mono text-xs">
              {serial}
              <button type="button" aria-label={t('pos.removeSerial', { serial })} onClick={() => setSerials(serials.filter((s) => s !== serial))}>
                <X className="h-3 w-3" aria-hidden="true" />
              </button>
            </span>
          ))}
          <input
            aria-label={t('pos.scanSerial')}
            placeholder={t('pos.scanSerial')}
            list={listId}
            className="h-7 w-44 rounded border border-input bg-background px-1 font-mono text-xs"
            value={text}
            onChange={(e) => setText(e.target.value)}
            onBlur={take}
            onKeyDown={(e) => {
              if (e.key !== 'Enter' || e.ctrlKey || e.metaKey) return;
              e.preventDefault();
              e.stopPropagation();
              take();
            }}
          />
          <datalist id={listId}>
            {(lots.data?.serials ?? [])
              .filter((s) => !serials.includes(s))
              .map((s) => (
                <option key={s} value={s} />
              ))}
          </datalist>
        </div>
      )}
      {batched && (
        <select
          aria-label={t('pos.batch')}
          className="h-7 w-64 rounded border border-input bg-background text-xs"
          value={line.batchId ?? ''}
          onChange={(e) => onChange({ batchId: e.target.value === '' ? null : Number(e.target.value) })}
        >
          <option value="">{t('pos.batchAuto')}</option>
          {(lots.data?.batches ?? []).map((b) => (
            <option key={b.batchId} value={b.batchId} disabled={b.expired}>
              {batchText(b, t('expiry.expired'))}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}
