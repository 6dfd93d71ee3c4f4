import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { digitsOnly } from '../../lib/decimalText';
import { LabelsPrint } from '../../print/ProductLabelsPrint';
import { usePrint } from '../../print/usePrint';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CheckRow } from '../../ui/CheckRow';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';

export interface LabelPrintDialogProps {
  variantIds: readonly number[];
  title: string;
  onClose: () => void;
}

const MAX_COPIES = 100;

/** Asks how many labels of each item and whether they show the price, then prints them on the label roll. */
export function LabelPrintDialog({ variantIds, title, onClose }: LabelPrintDialogProps) {
  const { t } = useTranslation();
  const print = usePrint();
  const [copiesText, setCopiesText] = useState('1');
  const [showPrice, setShowPrice] = useState(true);
  const copies = copiesText === '' ? 0 : Number(copiesText);

  const run = useMutation({
    mutationFn: async (choice: { copies: number; showPrice: boolean }) => {
      const labels = await api.productLabels([...variantIds], choice.copies);
      await print(<LabelsPrint labels={labels} showPrice={choice.showPrice} />, 'label');
    },
    onSuccess: onClose,
  });

  const ready = copies >= 1 && copies <= MAX_COPIES && !run.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) run.mutate({ copies, showPrice });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('labels.title')}</DialogTitle>
            <DialogDescription dir="auto">{title}</DialogDescription>
          </DialogHeader>
          <Field id="label-copies" label={t('labels.copies')} hint={t('labels.total', { count: variantIds.length * copies })}>
            <Input
              id="label-copies"
              inputMode="numeric"
              autoFocus
              autoComplete="off"
              className="w-32"
              value={copiesText}
              onChange={(e) => setCopiesText(digitsOnly(e.target.value))}
            />
          </Field>
          <CheckRow id="label-price" label={t('labels.showPrice')} checked={showPrice} onChange={setShowPrice} />
          {run.isError && <Alert variant="destructive">{errorText(t, run.error)}</Alert>}
          <Button type="submit" disabled={!ready}>
            {t('labels.print')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
