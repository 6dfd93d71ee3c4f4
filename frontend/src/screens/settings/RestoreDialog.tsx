import { useMutation } from '@tanstack/react-query';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { BackupPreview } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { formatDate, formatDateTime } from '../../i18n/dates';
import { formatMoney, formatNumber } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Input } from '../../ui/Input';
import { Label } from '../../ui/Label';
import { restartApp } from '../../ui/shell';

export interface RestoreDialogProps {
  preview: BackupPreview;
  onClose: () => void;
}

/** The word the owner types to confirm, checked without regard to case or spaces around it. */
export function confirmsRestore(typed: string): boolean {
  return typed.trim().toUpperCase() === 'RESTORE';
}

function rangeText(p: BackupPreview): string {
  if (!p.firstDate) return '—';
  return `${formatDate(p.firstDate)} – ${p.lastDate ? formatDate(p.lastDate) : ''}`;
}

/**
 * What the chosen backup holds, and its restore after a typed confirmation. The native side keeps
 * a safety copy and stages the file; the program takes it at its next start, hence the restart.
 */
export function RestoreDialog({ preview, onClose }: RestoreDialogProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState('');
  // Once `restore_backup` has answered the backup is staged: a restart that cannot be done only
  // puts it off to the next start, and is never shown as a failure.
  const restore = useMutation({
    mutationFn: async (): Promise<'restarting' | 'staged'> => {
      await api.restoreBackup(preview.path);
      return restartApp().then(
        () => 'restarting' as const,
        () => 'staged' as const,
      );
    },
  });
  const staged = restore.data === 'staged';
  const running = restore.isPending || restore.data === 'restarting';
  // The box and the button are disabled once the restore runs: the focus goes to the notice that
  // says what happens, not to the page's body.
  const notice = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (running || staged) notice.current?.focus();
  }, [running, staged]);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (confirmsRestore(typed) && !running && !staged) restore.mutate();
  };

  const facts: [string, string, string?][] = [
    [t('backup.previewShop'), preview.shopName, 'preview-shop'],
    [t('backup.previewIndustry'), preview.industry ? t(`industries.${preview.industry}.name`, { defaultValue: preview.industry }) : '—'],
    [t('backup.previewRange'), rangeText(preview)],
    [t('backup.previewInvoices'), formatNumber(preview.invoices, 0)],
    [t('backup.previewCustomers'), formatNumber(preview.customers, 0), 'preview-customers'],
    [t('backup.previewProducts'), formatNumber(preview.products, 0)],
    [t('backup.previewTotal'), formatMoney(preview.totalSalesPaisa)],
    [t('backup.previewLast'), preview.lastInvoiceAt ? formatDateTime(preview.lastInvoiceAt) : '—'],
  ];

  // While the restore runs the dialog cannot be dismissed: the program is about to restart.
  const close = (open: boolean) => {
    if (!open && !running) onClose();
  };

  return (
    <Dialog open onOpenChange={close}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{t('backup.previewTitle')}</DialogTitle>
          <DialogDescription>{t('backup.previewBody')}</DialogDescription>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
            {facts.map(([label, value, testId]) => (
              <div key={label} className="contents">
                <dt className="text-muted-foreground">{label}</dt>
                <dd data-testid={testId} dir="auto">
                  {value}
                </dd>
              </div>
            ))}
          </dl>
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="restore-confirm">{t('backup.typeConfirm')}</Label>
            <Input
              id="restore-confirm"
              autoFocus
              autoComplete="off"
              value={typed}
              disabled={running || staged}
              onChange={(e) => setTyped(e.target.value)}
            />
          </div>
          {running && (
            <Alert ref={notice} tabIndex={-1}>
              {t('backup.restarting')}
            </Alert>
          )}
          {staged && (
            <Alert ref={notice} tabIndex={-1} data-testid="restore-staged">
              {t('backup.staged')}
            </Alert>
          )}
          {restore.isError && <Alert variant="destructive">{errorText(t, restore.error)}</Alert>}
          <div className="flex justify-end">
            <Button type="submit" variant="destructive" disabled={!confirmsRestore(typed) || running || staged}>
              {t('backup.confirm')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
