import { useMutation } from '@tanstack/react-query';
import { CircleCheck, TriangleAlert } from 'lucide-react';
import { useState, type FormEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { VerifyResult } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Label } from '../../ui/Label';

/** The verdict's message key: only a genuine code that matches a live invoice is good news. */
export function verdictKey(result: VerifyResult): string {
  if (!result.genuine) return 'sales.notGenuine';
  return result.matchesRecords ? 'sales.genuine' : 'sales.genuineNoMatch';
}

/** Checks a receipt's printed code offline: made by this shop, unchanged, and still on record. */
export function VerifyReceiptDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const [code, setCode] = useState('');
  const check = useMutation({ mutationFn: (text: string) => api.verifyInvoiceCode(text) });
  const trimmed = code.trim();

  const run = () => check.mutate(trimmed);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (trimmed !== '' && !check.isPending) run();
  };
  // A scanner ends the code with Enter: check at once.
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key !== 'Enter' || e.shiftKey) return;
    e.preventDefault();
    run();
  };
  const type = (text: string) => {
    setCode(text);
    check.reset();
  };

  const result = check.data;
  const good = result !== undefined && result.genuine && result.matchesRecords;
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('sales.verifyTitle')}</DialogTitle>
            <DialogDescription>{t('sales.verifyIntro')}</DialogDescription>
          </DialogHeader>
          <div className="grid gap-1.5">
            <Label htmlFor="receipt-code">{t('sales.verifyCode')}</Label>
            <textarea
              id="receipt-code"
              rows={3}
              autoFocus
              spellCheck={false}
              className="rounded-md border border-input bg-background px-3 py-2 font-mono text-sm focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
              value={code}
              onChange={(e) => type(e.target.value)}
              onKeyDown={onKeyDown}
            />
          </div>
          <Button type="submit" disabled={trimmed === '' || check.isPending}>
            {t('sales.verifyButton')}
          </Button>
          {result && (
            <Alert variant={good ? 'default' : 'destructive'} data-testid="verify-result" className="flex gap-3">
              {good ? (
                <CircleCheck className="mt-0.5 h-5 w-5 shrink-0 text-success" aria-hidden="true" />
              ) : (
                <TriangleAlert className="mt-0.5 h-5 w-5 shrink-0" aria-hidden="true" />
              )}
              <div>
                <div className="font-medium">{t(verdictKey(result))}</div>
                {result.genuine && (
                  <div className="text-sm tabular">
                    {[
                      result.invoiceNo ?? '',
                      result.businessDate ? formatDate(result.businessDate) : '',
                      result.totalPaisa !== null ? formatMoney(result.totalPaisa) : '',
                    ].join(' · ')}
                  </div>
                )}
              </div>
            </Alert>
          )}
          {check.isError && <Alert variant="destructive">{errorText(t, check.error)}</Alert>}
        </form>
      </DialogContent>
    </Dialog>
  );
}
