import { useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { ProductRow, TransferInput } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatQty } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { ItemSearch } from '../../ui/ItemSearch';
import { NativeSelect } from '../../ui/NativeSelect';
import { saveFileDialog } from '../../ui/shell';
import { isoToday } from './localDate';
import { TransferLines } from './TransferLines';
import { transferFileName, transferInput, type TransferLineDraft } from './transferForm';

export interface TransferDialogProps {
  kind: 'move' | 'send';
  onClose: () => void;
}

/** Moves stock between two warehouses, or takes it out for a branch and saves the branch's transfer file. */
export function TransferDialog({ kind, onClose }: TransferDialogProps) {
  const { t } = useTranslation();
  const serialsOn = useModule('serials');
  const warehouses = useQuery(queries.warehouses());
  const active = (warehouses.data ?? []).filter((w) => w.isActive);
  const [chosenFrom, setChosenFrom] = useState<number | null>(null);
  const [toId, setToId] = useState<number | null>(null);
  const [branch, setBranch] = useState('');
  const [notes, setNotes] = useState('');
  const [lines, setLines] = useState<TransferLineDraft[]>([]);
  const fromId = chosenFrom ?? active.find((w) => w.isDefault)?.id ?? null;

  const send = useMutation({
    mutationFn: async ({ input, branchName }: { input: TransferInput; branchName: string }) => {
      if (kind === 'move') return api.transferStock(input);
      const path = await saveFileDialog({
        defaultPath: transferFileName(branchName, isoToday()),
        filters: [{ name: 'Transfer', extensions: ['json'] }],
      });
      if (path === null) return null;
      return api.exportBranchTransfer(branchName, input, path);
    },
    onSuccess: async (done) => {
      if (done === null) return;
      onClose();
    },
  });

  const addItem = async (row: ProductRow, qtyMilli: number) => {
    if (row.kind !== 'stock') return;
    const product = await api.getProduct(row.id);
    setLines((ls) => [
      ...ls,
      {
        variantId: row.variantId,
        name: row.name,
        qty: formatQty(qtyMilli),
        serials: '',
        isSerialized: serialsOn && product.data.isSerialized,
      },
    ]);
  };

  const ready = lines.length > 0 && (kind === 'move' ? toId !== null : branch.trim() !== '');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready && !send.isPending) send.mutate({ input: transferInput(fromId, kind === 'move' ? toId : null, lines, notes), branchName: branch });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !send.isPending && onClose()}>
      <DialogContent className="max-w-3xl">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(kind === 'move' ? 'transfers.move' : 'transfers.send')}</DialogTitle>
            <DialogDescription>{t(kind === 'move' ? 'transfers.moveIntro' : 'transfers.sendIntro')}</DialogDescription>
          </DialogHeader>
          <div className="grid grid-cols-2 gap-4">
            <Field id="tr-from" label={t('transfers.from')}>
              <NativeSelect id="tr-from" value={fromId ?? ''} onChange={(e) => setChosenFrom(Number(e.target.value))}>
                {active.map((w) => (
                  <option key={w.id} value={w.id}>
                    {w.name}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            {kind === 'move' ? (
              <Field id="tr-to" label={t('transfers.to')}>
                <NativeSelect id="tr-to" value={toId ?? ''} onChange={(e) => setToId(e.target.value === '' ? null : Number(e.target.value))}>
                  <option value="">—</option>
                  {active
                    .filter((w) => w.id !== fromId)
                    .map((w) => (
                      <option key={w.id} value={w.id}>
                        {w.name}
                      </option>
                    ))}
                </NativeSelect>
              </Field>
            ) : (
              <Field id="tr-branch" label={t('transfers.branchName')}>
                <Input id="tr-branch" dir="auto" autoComplete="off" value={branch} onChange={(e) => setBranch(e.target.value)} />
              </Field>
            )}
          </div>
          <ItemSearch autoFocus placeholder={t('purchases.addItem')} onAdd={(row, qty) => void addItem(row, qty).catch(() => undefined)} />
          <TransferLines lines={lines} onChange={setLines} />
          <Field id="tr-notes" label={t('pos.notes')}>
            <Input id="tr-notes" dir="auto" autoComplete="off" value={notes} onChange={(e) => setNotes(e.target.value)} />
          </Field>
          {send.isError && <Alert variant="destructive">{errorText(t, send.error)}</Alert>}
          <Button type="submit" disabled={!ready || send.isPending}>
            {t(kind === 'move' ? 'transfers.moveButton' : 'transfers.sendButton')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
