import { useMutation, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';
import { openFileDialog } from '../../ui/shell';
import { TransferPreviewTable } from './TransferPreviewTable';

export interface ReceiveTransferDialogProps {
  onClose: () => void;
}

/** Reads a branch's transfer file, shows what it holds and how it matches here, and books it once. */
export function ReceiveTransferDialog({ onClose }: ReceiveTransferDialogProps) {
  const { t } = useTranslation();
  const warehouses = useQuery(queries.warehouses());
  const all = warehouses.data ?? [];
  const [into, setInto] = useState<number | null>(null);

  const preview = useMutation({
    mutationFn: async () => {
      const chosen = await openFileDialog({ multiple: false, directory: false, filters: [{ name: 'Transfer', extensions: ['json'] }] });
      if (typeof chosen !== 'string') return null;
      return { path: chosen, file: await api.previewBranchTransfer(chosen) };
    },
  });
  const shown = preview.data ?? null;
  const book = useMutation({
    mutationFn: (target: { path: string; into: number | null }) => api.importBranchTransfer(target.path, target.into),
    onSuccess: async () => {
      onClose();
    },
  });
  const canBook = shown !== null && shown.file.missing === 0 && !shown.file.alreadyImported && !book.isPending;

  return (
    <Dialog open onOpenChange={(open) => !open && !book.isPending && onClose()}>
      <DialogContent className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{t('transfers.receive')}</DialogTitle>
          <DialogDescription>{t('transfers.receiveIntro')}</DialogDescription>
        </DialogHeader>
        <Button autoFocus variant="outline" className="justify-self-start" disabled={preview.isPending} onClick={() => preview.mutate()}>
          {t('transfers.chooseFile')}
        </Button>
        {preview.isError && <Alert variant="destructive">{errorText(t, preview.error)}</Alert>}
        {shown && (
          <div className="grid gap-3">
            <p data-testid="transfer-from" className="font-medium">
              {t('transfers.fileFrom', { shop: shown.file.fromShop, no: shown.file.transferNo, date: formatDate(shown.file.businessDate) })}
            </p>
            {shown.file.alreadyImported && <Alert variant="destructive">{t('errors.transferImported')}</Alert>}
            {shown.file.missing > 0 && <Alert variant="destructive">{t('transfers.missing', { count: shown.file.missing })}</Alert>}
            <TransferPreviewTable lines={shown.file.lines} />
            {all.length > 1 && (
              <Field id="tr-into" label={t('transfers.into')}>
                <NativeSelect id="tr-into" value={into ?? ''} onChange={(e) => setInto(e.target.value === '' ? null : Number(e.target.value))}>
                  {all
                    .filter((w) => w.isActive)
                    .map((w) => (
                      <option key={w.id} value={w.isDefault ? '' : w.id}>
                        {w.name}
                      </option>
                    ))}
                </NativeSelect>
              </Field>
            )}
            {book.isError && <Alert variant="destructive">{errorText(t, book.error)}</Alert>}
            <Button disabled={!canBook} onClick={() => book.mutate({ path: shown.path, into })}>
              {t('transfers.importButton')}
            </Button>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
