import { useMutation, useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { HeldBill } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDateTime } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';

export interface HeldBillsDialogProps {
  onClose: () => void;
  /** Puts the taken bill on the counter; false when its stored data cannot be read. */
  onTaken: (bill: HeldBill) => boolean;
}

/** The bills on hold, fetched each time it opens; choosing one takes it back to the counter. */
export function HeldBillsDialog({ onClose, onTaken }: HeldBillsDialogProps) {
  const { t } = useTranslation();
  const held = useQuery({ ...queries.held(), staleTime: 0 });
  const take = useMutation({
    mutationFn: (id: number) => api.takeHeld(id),
    onSuccess: (bill) => {
      if (onTaken(bill)) onClose();
      else void held.refetch();
    },
  });
  const unreadable = take.isSuccess && take.data !== undefined;
  const failure = held.error ?? take.error;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-xl">
        <DialogHeader>
          <DialogTitle>{t('pos.heldTitle')}</DialogTitle>
          <DialogDescription>{t('pos.heldIntro')}</DialogDescription>
        </DialogHeader>
        {failure && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
        {unreadable && <Alert variant="destructive">{t('pos.heldUnreadable', { label: take.data.label })}</Alert>}
        {held.data?.length === 0 && <p className="text-muted-foreground">{t('pos.heldEmpty')}</p>}
        {/* Padded by the width of the focus ring, which the scrolling list would otherwise cut off. */}
        <div className="-m-1 grid max-h-96 gap-2 overflow-y-auto p-1">
          {held.data?.map((bill, i) => (
            <button
              key={bill.id}
              type="button"
              autoFocus={i === 0}
              disabled={take.isPending}
              onClick={() => take.mutate(bill.id)}
              className="rounded-md border px-3 py-2 text-start hover:bg-accent disabled:opacity-50"
            >
              <span className="block font-semibold" dir="auto">
                {bill.label}
              </span>
              <span className="block text-sm text-muted-foreground">
                {formatDateTime(bill.createdAt)}
                {bill.createdByName && ` · ${bill.createdByName}`}
              </span>
            </button>
          ))}
        </div>
      </DialogContent>
    </Dialog>
  );
}
