import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { CashEntry } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';

/** The day's manual cash entries, each with its cancel button. */
export function CashEntriesStrip({ entries, onVoid }: { entries: readonly CashEntry[]; onVoid: (entry: CashEntry) => void }) {
  const { t } = useTranslation();
  return (
    <ul data-testid="cash-entries" className="flex flex-wrap gap-2">
      {entries.map((entry) => (
        <li key={entry.id} className="flex items-center gap-1 rounded-md border px-2 py-1 text-sm">
          <span>
            {t(`money.cashKinds.${entry.kind}`)} {formatMoney(entry.amountPaisa)}
          </span>
          <button
            type="button"
            aria-label={t('common.delete')}
            className="rounded p-1 text-muted-foreground hover:text-destructive"
            onClick={() => onVoid(entry)}
          >
            <Trash2 size={14} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );
}
