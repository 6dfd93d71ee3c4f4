import { useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { AdjustInput, AdjustMode, StockRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { formatQty } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { acceptableQty, adjustInput, adjustModes, asksSerials, type AdjustForm } from './stockAdjust';

export type AdjustedRow = Pick<
  StockRow,
  'variantId' | 'name' | 'unitCode' | 'qtyMilli' | 'damagedMilli' | 'hasBatches' | 'isSerialized' | 'isFractional'
>;

export interface AdjustPreset {
  mode: AdjustMode;
  qtyMilli: number;
  batchId: number | null;
}

export interface AdjustStockDialogProps {
  row: AdjustedRow;
  warehouseId: number | null;
  preset?: AdjustPreset;
  onClose: () => void;
}

/** A count, a correction, damage, disposal of damaged goods or a write-off of one item, with its reason. */
export function AdjustStockDialog({ row, warehouseId, preset, onClose }: AdjustStockDialogProps) {
  const { t } = useTranslation();
  const batchesOn = useModule('batches_expiry') && row.hasBatches;
  const serialsOn = useModule('serials') && row.isSerialized;
  const [form, setForm] = useState<AdjustForm>({
    mode: preset?.mode ?? 'count',
    qty: preset ? formatQty(preset.qtyMilli) : '',
    batchId: preset?.batchId ?? null,
    reason: '',
    serials: '',
  });
  const lots = useQuery({ ...queries.variantLots(row.variantId, warehouseId), enabled: batchesOn });
  const withSerials = serialsOn && asksSerials(form.mode);
  const input = adjustInput(form, row.variantId, warehouseId, row.isFractional, withSerials);
  const save = useMutation({
    mutationFn: (adjust: AdjustInput) => api.adjustStock(adjust),
    onSuccess: async () => {
      onClose();
    },
  });
  const qtyInvalid = form.qty.trim() !== '' && acceptableQty(form.qty, row.isFractional) === null;
  const set = (change: Partial<AdjustForm>) => setForm((f) => ({ ...f, ...change }));

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (input && !save.isPending) save.mutate(input);
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-w-xl">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('stock.adjustTitle', { name: row.name })}</DialogTitle>
            <DialogDescription>
              {t('stock.adjustNow', { qty: formatQty(row.qtyMilli), unit: row.unitCode ?? '', damaged: formatQty(row.damagedMilli) })}
            </DialogDescription>
          </DialogHeader>
          <div role="radiogroup" aria-label={t('stock.mode')} className="grid grid-cols-3 gap-2">
            {adjustModes.map((mode) => (
              <Button
                key={mode}
                role="radio"
                aria-checked={form.mode === mode}
                variant={form.mode === mode ? 'default' : 'outline'}
                onClick={() => set({ mode })}
              >
                {t(`stock.modes.${mode}`)}
              </Button>
            ))}
          </div>
          <p className="text-sm text-muted-foreground">{t(`stock.modeHints.${form.mode}`)}</p>
          {batchesOn && (
            <Field id="adjust-batch" label={t('stock.batch')}>
              <NativeSelect
                id="adjust-batch"
                value={form.batchId ?? ''}
                onChange={(e) => set({ batchId: e.target.value === '' ? null : Number(e.target.value) })}
              >
                <option value="">{t('stock.noBatch')}</option>
                {(lots.data?.batches ?? []).map((b) => (
                  <option key={b.batchId} value={b.batchId}>
                    {(b.batchNo || '—') + (b.expiryDate ? ` · ${formatDate(b.expiryDate)}` : '') + ` · ${formatQty(b.qtyMilli)}`}
                  </option>
                ))}
              </NativeSelect>
            </Field>
          )}
          <Field id="adjust-qty" label={t(form.mode === 'count' ? 'stock.counted' : 'stock.qty')}>
            <Input
              id="adjust-qty"
              autoFocus
              inputMode="decimal"
              autoComplete="off"
              aria-invalid={qtyInvalid}
              className={classNames('text-end tabular', qtyInvalid && 'border-destructive')}
              value={form.qty}
              onChange={(e) => set({ qty: e.target.value })}
            />
          </Field>
          {withSerials && (
            <Field id="adjust-serials" label={t('stock.serials')} hint={t('stock.serialsHint')}>
              <textarea
                id="adjust-serials"
                rows={3}
                className="rounded-md border border-input bg-background px-3 py-2 font-mono text-sm"
                value={form.serials}
                onChange={(e) => set({ serials: e.target.value })}
              />
            </Field>
          )}
          <Field id="adjust-reason" label={t('reason.label')}>
            <Input
              id="adjust-reason"
              dir="auto"
              autoComplete="off"
              placeholder={t('stock.reasonHint')}
              value={form.reason}
              onChange={(e) => set({ reason: e.target.value })}
            />
          </Field>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <Button type="submit" disabled={input === null || save.isPending}>
            {t('stock.save')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
