import { Download, Upload } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { ImportPreview } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { openFileDialog, saveFileDialog } from '../../ui/shell';
import { csvFileName } from './csvFileName';
import { CsvPreviewDialog } from './CsvPreviewDialog';

export interface CsvImportExportProps {
  /** File-name stem and record kind: "products", "customers". */
  name: string;
  columns: readonly string[];
  canExport: boolean;
  canImport: boolean;
  /** Writes the file; answers the number of rows written. */
  exportFile: (path: string) => Promise<number>;
  previewImport: (path: string) => Promise<ImportPreview>;
  importFile: (path: string) => Promise<ImportPreview>;
  /** After a successful import. */
  onImported?: () => void;
}

interface Notice {
  ok: boolean;
  text: string;
}

const csvFilter = (extensions: string[]) => [{ name: 'CSV', extensions }];

/**
 * Export to a CSV file and the two-step import: the file is checked and previewed first, and only
 * a file without problems is imported. The last outcome stays as a notice across the toolbar.
 */
export function CsvImportExport({ name, columns, canExport, canImport, exportFile, previewImport, importFile, onImported }: CsvImportExportProps) {
  const { t } = useTranslation();
  const [notice, setNotice] = useState<Notice | null>(null);
  const [preview, setPreview] = useState<{ path: string; preview: ImportPreview } | null>(null);

  const fail = (e: unknown) => setNotice({ ok: false, text: errorText(t, e) });

  const exportCsv = async () => {
    try {
      const path = await saveFileDialog({ defaultPath: csvFileName(name, new Date()), filters: csvFilter(['csv']) });
      if (!path) return;
      const count = await exportFile(path);
      setNotice({ ok: true, text: t('csv.exported', { count, path }) });
    } catch (e) {
      fail(e);
    }
  };

  const importCsv = async () => {
    try {
      const path = await openFileDialog({ directory: false, multiple: false, filters: csvFilter(['csv', 'txt']) });
      if (typeof path !== 'string') return;
      setPreview({ path, preview: await previewImport(path) });
    } catch (e) {
      fail(e);
    }
  };

  const imported = (result: ImportPreview) => {
    setPreview(null);
    setNotice({ ok: true, text: t('csv.done', { created: result.created, updated: result.updated }) });
    onImported?.();
  };

  return (
    <>
      {canExport && (
        <Button variant="outline" onClick={() => void exportCsv()}>
          <Download className="h-4 w-4" aria-hidden="true" />
          {t('csv.export')}
        </Button>
      )}
      {canImport && (
        <Button variant="outline" onClick={() => void importCsv()}>
          <Upload className="h-4 w-4" aria-hidden="true" />
          {t('csv.import')}
        </Button>
      )}
      {notice && (
        <Alert data-testid="csv-notice" variant={notice.ok ? 'default' : 'destructive'} className="order-last basis-full break-all">
          {notice.text}
        </Alert>
      )}
      {preview && (
        <CsvPreviewDialog
          path={preview.path}
          preview={preview.preview}
          columns={columns}
          importFile={importFile}
          onImported={imported}
          onClose={() => setPreview(null)}
        />
      )}
    </>
  );
}
