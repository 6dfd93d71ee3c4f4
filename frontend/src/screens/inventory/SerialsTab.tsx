import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { SerialRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';

/** The non-empty parts joined with " · ". */
function joined(parts: readonly (string | null)[]): string {
  return parts.filter((p): p is string => p !== null && p !== '').join(' · ');
}

function SerialLine({ row }: { row: SerialRow }) {
  const { t } = useTranslation();
  const status = t(`serials.statuses.${row.status}`, { defaultValue: row.status });
  return (
    <tr className="border-b align-top">
      <td className="px-2 py-1.5 font-mono text-xs">{row.serial}</td>
      <td dir="auto" className="px-2 py-1.5 font-medium">
        {row.name}
      </td>
      <td className="px-2 py-1.5">{row.status === 'in_stock' && row.warehouse ? `${status} (${row.warehouse})` : status}</td>
      <td className="px-2 py-1.5">{joined([row.poNo, row.supplier, row.receivedDate && formatDate(row.receivedDate)])}</td>
      <td className="px-2 py-1.5">
        {row.status === 'sold' && joined([row.invoiceNo, row.customer ?? t('pos.walkin'), row.soldDate && formatDate(row.soldDate)])}
        {row.status === 'sold' && row.soldDate && row.warrantyMonths > 0 && (
          <span className="block text-xs text-muted-foreground">{t('serials.warranty', { count: row.warrantyMonths })}</span>
        )}
      </td>
    </tr>
  );
}

/** Finds a serial number or IMEI, with where it came from and where it went. */
export function SerialsTab() {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const q = useDebounced(text.trim(), 200);
  const asked = q.length >= 3;
  const list = useQuery({ ...queries.serials(q), enabled: asked });
  const rows = asked ? (list.data ?? []) : [];

  return (
    <div className="flex flex-col gap-4">
      <SearchInput autoFocus className="w-96" placeholder={t('serials.search')} value={text} onChange={setText} />
      {list.isError && asked && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <table data-testid="serial-list" className="w-full text-sm">
        <thead className="sticky top-0 z-10 bg-background">
          <tr className="border-b text-muted-foreground">
            <th className="px-2 py-2 text-start font-medium">{t('serials.serial')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('products.name')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('purchases.status')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('serials.bought')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('serials.sold')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <SerialLine key={row.id} row={row} />
          ))}
        </tbody>
      </table>
      {asked && list.isSuccess && rows.length === 0 && <p className="text-muted-foreground">{t('common.noResults')}</p>}
    </div>
  );
}
