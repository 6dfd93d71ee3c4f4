import { keepPreviousData, useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { CustomerRow, MergeInput } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { mergeFilter } from './customerFilter';

export interface MergeCustomersDialogProps {
  /** The customer that stays. */
  keep: CustomerRow;
  onClose: () => void;
}

const MIN_REASON = 3;

/**
 * Folds duplicates into the customer that stays: its vehicles, invoices, payments, balance and
 * points move over. Ticked customers stay ticked while the search changes, in the order ticked.
 */
export function MergeCustomersDialog({ keep, onClose }: MergeCustomersDialogProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(keep.phone !== '' ? keep.phone : keep.name);
  const [ticked, setTicked] = useState<number[]>([]);
  const [reason, setReason] = useState('');

  const q = useDebounced(text, 200);
  const found = useQuery({
    ...queries.mergeSearch(mergeFilter(q)),
    placeholderData: keepPreviousData,
  });
  const candidates = (found.data?.rows ?? []).filter((row) => row.id !== keep.id);

  const merge = useMutation({
    mutationFn: (input: MergeInput) => api.mergeCustomers(input),
    onSuccess: () => {
      onClose();
    },
  });

  const toggle = (id: number, on: boolean) => setTicked((ids) => (on ? [...ids, id] : ids.filter((x) => x !== id)));
  const ready = ticked.length > 0 && reason.trim().length >= MIN_REASON && !merge.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) merge.mutate({ keepId: keep.id, mergeIds: ticked, reason });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !merge.isPending && onClose()}>
      <DialogContent data-testid="merge-dialog" className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>{t('customers.mergeTitle')}</DialogTitle>
          <DialogDescription dir="auto">{t('customers.mergeIntro', { name: keep.name })}</DialogDescription>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-3">
          <SearchInput autoFocus value={text} onChange={setText} placeholder={t('customers.mergeSearch')} />
          <ul data-testid="merge-candidates" className="flex max-h-64 flex-col overflow-y-auto rounded-md border">
            {candidates.map((row) => (
              <li key={row.id} className="border-b last:border-b-0">
                <label className="flex items-center gap-3 px-3 py-2 hover:bg-accent">
                  <input type="checkbox" className="h-4 w-4" checked={ticked.includes(row.id)} onChange={(e) => toggle(row.id, e.target.checked)} />
                  <span dir="auto" className="font-medium">
                    {row.name}
                  </span>
                  <span className="font-mono text-xs">{row.phone}</span>
                  <span className="font-mono text-xs text-muted-foreground">{row.vehicles.join(', ')}</span>
                  <span className="ms-auto tabular">{formatMoney(row.balancePaisa)}</span>
                </label>
              </li>
            ))}
          </ul>
          <Field id="merge-reason" label={t('customers.mergeReason')}>
            <Input
              id="merge-reason"
              dir="auto"
              autoComplete="off"
              placeholder={t('reason.placeholder')}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
          </Field>
          {merge.isError && <Alert variant="destructive">{errorText(t, merge.error)}</Alert>}
          <Button type="submit" variant="destructive" disabled={!ready}>
            {`${t('customers.mergeConfirm')} (${ticked.length})`}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
