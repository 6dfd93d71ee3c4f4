import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { CashDay, EndShiftInput } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';

export interface EndShiftDialogProps {
  onClose: () => void;
  onDone: (day: CashDay) => void;
}

/** Ends the open shift with the drawer's count, handed to the next user or to nobody. */
export function EndShiftDialog({ onClose, onDone }: EndShiftDialogProps) {
  const { t } = useTranslation();
  const users = useStatus()?.users ?? [];
  const [counted, setCounted] = useState<number | null>(null);
  const [handedTo, setHandedTo] = useState('');
  const end = useMutation({
    mutationFn: (input: EndShiftInput) => api.endShift(input),
    onSuccess: onDone,
  });
  const canEnd = counted !== null && !end.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canEnd) end.mutate({ countedPaisa: counted ?? 0, handedToUserId: handedTo === '' ? null : Number(handedTo), note: '' });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !end.isPending && onClose()}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('money.endShiftTitle')}</DialogTitle>
            <DialogDescription>{t('money.endShiftIntro')}</DialogDescription>
          </DialogHeader>
          <Field id="shift-counted" label={t('money.countedTotal')}>
            <AmountInput id="shift-counted" optional autoFocus value={counted} onChange={setCounted} />
          </Field>
          <Field id="shift-to" label={t('money.handedTo')}>
            <NativeSelect id="shift-to" value={handedTo} onChange={(e) => setHandedTo(e.target.value)}>
              <option value="">—</option>
              {users.map((user) => (
                <option key={user.id} value={user.id}>
                  {user.name}
                </option>
              ))}
            </NativeSelect>
          </Field>
          {end.isError && <Alert variant="destructive">{errorText(t, end.error)}</Alert>}
          <Button type="submit" disabled={!canEnd}>
            {t('money.endShiftButton')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
