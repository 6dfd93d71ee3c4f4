import { Tags } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ProductRow } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { formatQtyNumber } from '../../ui/quantity';

/** The optional columns of the product table. */
export interface ProductColumns {
  partNumber: boolean;
  tyreSize: boolean;
  oilGrade: boolean;
  cost: boolean;
}

export interface ProductTableRowProps {
  row: ProductRow;
  columns: ProductColumns;
  canEdit: boolean;
  onEdit: () => void;
  onDelete: () => void;
  onLabels: () => void;
}

function Price({ row }: { row: ProductRow }) {
  if (row.discountedPricePaisa === null) return <>{formatMoney(row.retailPricePaisa)}</>;
  return (
    <>
      <s className="me-2 text-sm text-muted-foreground">{formatMoney(row.retailPricePaisa)}</s>
      {formatMoney(row.discountedPricePaisa)}
    </>
  );
}

function Stock({ row }: { row: ProductRow }) {
  if (row.kind !== 'stock') return <>—</>;
  const low = row.stockMilli <= row.reorderPointMilli;
  const qty = formatQtyNumber(row.stockMilli);
  return <span className={classNames(low && 'font-bold text-warning')}>{row.unitCode ? `${qty} ${row.unitCode}` : qty}</span>;
}

/** One variant of the product list; with the right to edit, Enter or a double click opens it. */
export function ProductTableRow({ row, columns, canEdit, onEdit, onDelete, onLabels }: ProductTableRowProps) {
  const { t } = useTranslation();
  const stock = row.kind === 'stock';

  const onKeyDown = (e: KeyboardEvent<HTMLTableRowElement>) => {
    if (e.key === 'Enter' && e.target === e.currentTarget && canEdit) onEdit();
  };

  return (
    <tr
      tabIndex={0}
      data-testid="product-row"
      className={classNames('border-b align-top focus-visible:bg-accent focus-visible:outline-none', !row.isActive && 'text-muted-foreground')}
      onDoubleClick={canEdit ? onEdit : undefined}
      onKeyDown={onKeyDown}
    >
      <td className="px-3 py-2">
        <span dir="auto" className="font-medium">
          {row.name}
        </span>
        {row.variantLabel !== '' && <span className="text-muted-foreground"> ({row.variantLabel})</span>}
        {!stock && (
          <span className="ms-2 rounded bg-secondary px-1.5 py-0.5 text-xs text-secondary-foreground">{t(`products.kinds.${row.kind}`)}</span>
        )}
        {!row.isActive && <span> ({t('common.inactive')})</span>}
        {row.name2 !== '' && (
          <span dir="auto" className="block text-sm text-muted-foreground">
            {row.name2}
          </span>
        )}
      </td>
      <td className="px-3 py-2 font-mono text-sm">{row.code || row.barcode}</td>
      {columns.partNumber && <td className="px-3 py-2 font-mono">{row.partNumber}</td>}
      {columns.tyreSize && <td className="px-3 py-2">{row.tyreSize}</td>}
      {columns.oilGrade && <td className="px-3 py-2">{row.oilGrade}</td>}
      <td dir="auto" className="px-3 py-2">
        {row.categoryName}
      </td>
      <td className="px-3 py-2 text-end tabular">
        <Price row={row} />
      </td>
      {columns.cost && (
        <td className="px-3 py-2 text-end tabular text-muted-foreground">{stock && row.costPaisa !== null ? formatMoney(row.costPaisa) : ''}</td>
      )}
      <td className="px-3 py-2 text-end tabular">
        <Stock row={row} />
      </td>
      <td className="px-3 py-1">
        <div className="flex justify-end gap-1">
          {stock && (
            <Button variant="ghost" size="icon" aria-label={t('labels.forOne', { name: row.name })} onClick={onLabels}>
              <Tags className="h-4 w-4" aria-hidden="true" />
            </Button>
          )}
          {canEdit && (
            <>
              <Button variant="ghost" size="sm" onClick={onEdit}>
                {t('common.edit')}
              </Button>
              <Button variant="ghost" size="sm" className="text-destructive" onClick={onDelete}>
                {t('common.delete')}
              </Button>
            </>
          )}
        </div>
      </td>
    </tr>
  );
}
