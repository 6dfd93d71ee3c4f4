import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { StockRow } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { formatQty, parseQty } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { openedQtyMilli } from './stockAdjust';

export interface OpenPackDialogProps {
  row: Pick<StockRow, 'variantId' | 'name' | 'unitCode' | 'opensFrom' | 'packQtyMilli'>;
  warehouseId: number | null;
  onClose: () => void;
}

/** Opens packs (drums, cartons) of a loose item's pack into loose stock, saying first how much that adds. */
export function OpenPackDialog({ row, warehouseId, onClose }: OpenPackDialogProps) {
  const { t } = useTranslation();
  const [packs, setPacks] = useState('1');
  const packsMilli = parseQty(packs);
  const open = useMutation({
    mutationFn: (milli: number) => api.openPack({ looseVariantId: row.variantId, packsMilli: milli, warehouseId }),
    onSuccess: async () => {
      onClose();
    },
  });
  const canOpen = packsMilli !== null && packsMilli > 0 && !open.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canOpen) open.mutate(packsMilli);
  };

  return (
    <Dialog open onOpenChange={(isOpen) => !isOpen && !open.isPending && onClose()}>
      <DialogContent className="max-w-md">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('stock.openTitle', { pack: row.opensFrom ?? '' })}</DialogTitle>
            <DialogDescription>
              {t('stock.openIntro', {
                qty: formatQty(openedQtyMilli(row.packQtyMilli, packsMilli !== null && packsMilli > 0 ? packsMilli : 0)),
                unit: row.unitCode ?? '',
                name: row.name,
              })}
            </DialogDescription>
          </DialogHeader>
          <Field id="open-packs" label={t('stock.packs')}>
            <Input
              id="open-packs"
              autoFocus
              inputMode="decimal"
              className="text-end tabular"
              value={packs}
              onChange={(e) => setPacks(e.target.value)}
            />
          </Field>
          {open.isError && <Alert variant="destructive">{errorText(t, open.error)}</Alert>}
          <Button type="submit" disabled={!canOpen}>
            {t('stock.open')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
