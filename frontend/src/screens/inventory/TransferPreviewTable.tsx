import { useTranslation } from 'react-i18next';

import type { TransferPreviewLine } from '../../bridge/bindings.gen';
import { formatQty } from '../../i18n/format';

/** The lines of a transfer file beside the items they match here. */
export function TransferPreviewTable({ lines }: { lines: readonly TransferPreviewLine[] }) {
  const { t } = useTranslation();
  return (
    <div className="max-h-72 overflow-y-auto">
      <table data-testid="transfer-preview" className="w-full text-sm">
        <thead className="sticky top-0 bg-background">
          <tr className="border-b text-muted-foreground">
            <th className="px-2 py-2 text-start font-medium">{t('transfers.inFile')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('transfers.here')}</th>
            <th className="px-2 py-2 text-end font-medium">{t('pos.columns.qty')}</th>
          </tr>
        </thead>
        <tbody>
          {lines.map(({ line, localName }, i) => (
            <tr key={i} className="border-b align-top">
              <td className="px-2 py-1.5">
                <span dir="auto">{line.name}</span>
                {line.batchNo && ` (${line.batchNo})`}
                <span className="block font-mono text-xs text-muted-foreground">{line.code || line.barcode}</span>
              </td>
              <td dir="auto" className="px-2 py-1.5">
                {localName ?? <span className="font-bold text-destructive">{t('transfers.notFound')}</span>}
              </td>
              <td className="px-2 py-1.5 text-end tabular">{formatQty(line.qtyMilli)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
