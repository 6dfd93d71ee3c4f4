import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { JobPart, ProductRow } from '../../bridge/bindings.gen';
import { formatQty, parseQty } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { ItemSearch } from '../../ui/ItemSearch';
import { MilliInput } from '../../ui/MilliInput';
import type { PartName } from './useJobCard';

export interface JobPartsBoxProps {
  parts: JobPart[];
  names: Map<number, PartName>;
  closed: boolean;
  onAdd: (row: ProductRow, qtyMilli: number) => void;
  onChange: (index: number, patch: Partial<JobPart>) => void;
  onRemove: (index: number) => void;
}

const readQty = (text: string) => {
  const milli = parseQty(text);
  return milli !== null && milli > 0 ? milli : null;
};

/** The parts planned for the job, with their rack so the store finds them. */
export function JobPartsBox({ parts, names, closed, onAdd, onChange, onRemove }: JobPartsBoxProps) {
  const { t } = useTranslation();
  return (
    <section className="flex flex-col gap-2 rounded-md border p-3">
      <h3 className="font-semibold">{t('jobs.parts')}</h3>
      {!closed && <ItemSearch placeholder={t('jobs.addPart')} onAdd={onAdd} />}
      {parts.length > 0 && (
        <table data-testid="job-parts" className="w-full text-sm">
          <thead className="text-muted-foreground">
            <tr>
              <th className="px-1 text-start font-medium">{t('pos.columns.item')}</th>
              <th className="px-1 text-start font-medium">{t('print.rack')}</th>
              <th className="w-24 px-1 text-end font-medium">{t('pos.columns.qty')}</th>
              <th className="w-32 px-1 text-end font-medium">{t('pos.columns.price')}</th>
              <th className="w-10" />
            </tr>
          </thead>
          <tbody>
            {parts.map((part, i) => {
              const known = names.get(part.variantId);
              return (
                <tr key={i} className="border-t">
                  <td className="px-1 py-1">
                    <bdi>{known?.name ?? part.variantId}</bdi>{' '}
                    {known?.code && <span className="font-mono text-xs text-muted-foreground">{known.code}</span>}
                  </td>
                  <td className="px-1">{known?.rack}</td>
                  <td className="px-1">
                    <MilliInput
                      aria-label={`${t('pos.columns.qty')} ${i + 1}`}
                      className="h-9 text-end tabular"
                      value={part.qtyMilli}
                      show={formatQty}
                      read={readQty}
                      onChange={(qtyMilli) => onChange(i, { qtyMilli })}
                    />
                  </td>
                  <td className="px-1">
                    <AmountInput
                      aria-label={`${t('pos.columns.price')} ${i + 1}`}
                      className="h-9"
                      value={part.pricePaisa}
                      onChange={(paisa) => onChange(i, { pricePaisa: paisa ?? 0 })}
                    />
                  </td>
                  <td className="px-1 text-end">
                    <Button variant="ghost" size="icon" aria-label={t('pos.remove', { n: i + 1 })} onClick={() => onRemove(i)}>
                      <Trash2 className="h-4 w-4" aria-hidden="true" />
                    </Button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </section>
  );
}
