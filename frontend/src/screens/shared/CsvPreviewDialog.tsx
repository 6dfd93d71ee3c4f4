import { useMutation } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { ImportPreview } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';

export interface CsvPreviewDialogProps {
  path: string;
  preview: ImportPreview;
  columns: readonly string[];
  importFile: (path: string) => Promise<ImportPreview>;
  onImported: (result: ImportPreview) => void;
  onClose: () => void;
}

/** What a file would do, line by line problems included; the import runs only on a clean file. */
export function CsvPreviewDialog({ path, preview, columns, importFile, onImported, onClose }: CsvPreviewDialogProps) {
  const { t } = useTranslation();
  const run = useMutation({ mutationFn: () => importFile(path), onSuccess: onImported });
  const blocked = preview.issues.length > 0 || preview.rows === 0 || run.isPending;

  return (
    <Dialog open onOpenChange={(open) => !open && !run.isPending && onClose()}>
      <DialogContent className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{t('csv.previewTitle')}</DialogTitle>
          <DialogDescription className="break-all">{path}</DialogDescription>
        </DialogHeader>
        <p data-testid="csv-summary" className="font-medium">
          {t('csv.summary', { rows: preview.rows, created: preview.created, updated: preview.updated })}
          {preview.vehicles > 0 && ` · ${t('csv.vehicles', { count: preview.vehicles })}`}
        </p>
        {preview.issues.length > 0 && (
          <div data-testid="csv-issues" className="max-h-64 overflow-auto rounded-md border p-3">
            <p className="mb-2 font-medium text-destructive">{t('csv.issues')}</p>
            <ul className="flex flex-col gap-1">
              {preview.issues.map((issue, i) => (
                <li key={i}>
                  <span className="font-medium">{t('csv.line', { line: issue.line, column: issue.column })}</span>{' '}
                  {t(issue.messageKey, { defaultValue: t('errors.internal') })}
                </li>
              ))}
            </ul>
          </div>
        )}
        <p className="text-sm text-muted-foreground">{t('csv.columns', { list: columns.join(', ') })}</p>
        {run.isError && <Alert variant="destructive">{errorText(t, run.error)}</Alert>}
        <div className="flex justify-end">
          <Button disabled={blocked} onClick={() => run.mutate()}>
            {t('csv.importNow')}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
