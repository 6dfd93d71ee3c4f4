import { keepPreviousData, useMutation, useQuery } from '@tanstack/react-query';
import { Plus, Tags } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { productFieldVisible } from '../../app/fieldVisibility';
import { useModule, useStatus } from '../../app/StatusContext';
import { usePermission } from '../../app/usePermission';
import { useTerm } from '../../app/useTerm';
import { api } from '../../bridge/api';
import type { ProductDetail, ProductRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatNumber } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { NativeSelect } from '../../ui/NativeSelect';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { CsvImportExport } from '../shared/CsvImportExport';
import { LabelPrintDialog } from '../shared/LabelPrintDialog';
import { categoryOptionText, treeOrder } from './categoryTree';
import { FitsFilter } from './FitsFilter';
import { productCsvColumns } from './productCsvColumns';
import { fitsOf, listFilter, noFits, PAGE_STEP } from './productFilter';
import { ProductForm } from './ProductForm';
import { ProductTableRow, type ProductColumns } from './ProductTableRow';

interface LabelRequest {
  variantIds: number[];
  title: string;
}

/** The catalogue: search and filters, prices and stock, labels, CSV, and add, edit and delete. */
export function ProductList() {
  const { t } = useTranslation();
  const term = useTerm();
  const status = useStatus();
  const canEdit = usePermission('canAddInventory');
  const canExport = usePermission('canDownloadProducts');
  const partNumbers = useModule('part_numbers');
  const tyreSpecs = useModule('tyre_specs');

  const [text, setText] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [lowStock, setLowStock] = useState(false);
  const [includeInactive, setIncludeInactive] = useState(false);
  const [fitsText, setFitsText] = useState(noFits);
  const [limit, setLimit] = useState(PAGE_STEP);
  const [editing, setEditing] = useState<'new' | ProductDetail | null>(null);
  const [deleting, setDeleting] = useState<ProductRow | null>(null);
  const [labels, setLabels] = useState<LabelRequest | null>(null);

  const q = useDebounced(text, 200);
  const fitsTyped = useDebounced(fitsText, 200);
  const filter = listFilter({ q, categoryId, includeInactive, lowStock, limit, fits: partNumbers ? fitsOf(fitsTyped) : null });
  const list = useQuery({ ...queries.products(filter), placeholderData: keepPreviousData, staleTime: 0 });
  const lookups = useQuery(queries.productLookups());
  const openEditor = useMutation({ mutationFn: (id: number) => api.getProduct(id), onSuccess: setEditing });

  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;
  const stockRows = rows.filter((r) => r.kind === 'stock');
  const columns: ProductColumns = {
    partNumber: partNumbers,
    tyreSize: tyreSpecs,
    oilGrade: status !== null && productFieldVisible(status, 'oil_grade'),
    cost: canEdit,
  };

  const search = (typed: string) => {
    setText(typed);
    setLimit(PAGE_STEP);
  };

  const heads = [
    t('products.name'),
    term('code'),
    ...(columns.partNumber ? [t('products.partKinds.part')] : []),
    ...(columns.tyreSize ? [t('products.tyre')] : []),
    ...(columns.oilGrade ? [t('products.oilGrade')] : []),
    t('products.category'),
  ];
  const endHeads = [t('products.retailPrice'), ...(columns.cost ? [t('products.cost')] : []), t('products.stock')];

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center justify-end gap-2">
        <SearchInput className="min-w-[18rem] grow basis-[30rem]" autoFocus value={text} onChange={search} placeholder={t('products.search')} />
        <NativeSelect
          aria-label={t('products.category')}
          className="w-48"
          value={categoryId ?? ''}
          onChange={(e) => setCategoryId(e.target.value === '' ? null : Number(e.target.value))}
        >
          <option value="">{t('common.all')}</option>
          {treeOrder(lookups.data?.categories ?? []).map((c) => (
            <option key={c.id} value={c.id}>
              {categoryOptionText(c)}
            </option>
          ))}
        </NativeSelect>
        {partNumbers && <FitsFilter value={fitsText} onChange={setFitsText} />}
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" className="h-4 w-4" checked={lowStock} onChange={(e) => setLowStock(e.target.checked)} />
          {t('products.lowStock')}
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" className="h-4 w-4" checked={includeInactive} onChange={(e) => setIncludeInactive(e.target.checked)} />
          {t('products.includeInactive')}
        </label>
        {rows.length > 0 && (
          <Button
            variant="outline"
            onClick={() => setLabels({ variantIds: stockRows.map((r) => r.variantId), title: t('labels.forList', { count: stockRows.length }) })}
          >
            <Tags className="h-4 w-4" aria-hidden="true" />
            {t('labels.button')}
          </Button>
        )}
        <CsvImportExport
          name="products"
          columns={productCsvColumns}
          canExport={canExport}
          canImport={canEdit}
          exportFile={(path) => api.exportProducts(path)}
          previewImport={(path) => api.previewProductImport(path)}
          importFile={(path) => api.importProducts(path)}
        />
        {canEdit && (
          <Button onClick={() => setEditing('new')}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('products.add')}
          </Button>
        )}
      </div>

      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}

      <div className="overflow-x-auto rounded-md border bg-background">
        <table className="w-full" data-testid="product-table">
          <thead>
            <tr className="border-b text-sm text-muted-foreground">
              {heads.map((h) => (
                <th key={h} className="px-3 py-2 text-start font-medium">
                  {h}
                </th>
              ))}
              {endHeads.map((h) => (
                <th key={h} className="px-3 py-2 text-end font-medium">
                  {h}
                </th>
              ))}
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <ProductTableRow
                key={row.variantId}
                row={row}
                columns={columns}
                canEdit={canEdit}
                onEdit={() => openEditor.mutate(row.id)}
                onDelete={() => setDeleting(row)}
                onLabels={() => setLabels({ variantIds: [row.variantId], title: row.name })}
              />
            ))}
          </tbody>
        </table>
        {list.isSuccess && rows.length === 0 && (
          <p className="p-6 text-center text-muted-foreground">{text.trim() !== '' ? t('common.noResults') : t('products.empty')}</p>
        )}
      </div>

      {total > 0 && (
        <div className="flex items-center gap-3 text-sm text-muted-foreground">
          <span data-testid="product-count">{t('common.showing', { shown: formatNumber(rows.length, 0), total: formatNumber(total, 0) })}</span>
          {rows.length < total && (
            <Button variant="outline" size="sm" onClick={() => setLimit((n) => n + PAGE_STEP)}>
              {t('common.more')}
            </Button>
          )}
        </div>
      )}

      {editing !== null && (
        <ProductForm detail={editing === 'new' ? null : editing} onClose={() => setEditing(null)} onSaved={() => setEditing(null)} />
      )}
      {deleting && (
        <ReasonDialog
          title={t('products.deleteTitle', { name: deleting.name })}
          confirmLabel={t('common.delete')}
          onConfirm={async (reason) => {
            await api.deleteProduct(deleting.id, reason);
          }}
          onClose={() => setDeleting(null)}
        />
      )}
      {labels && <LabelPrintDialog variantIds={labels.variantIds} title={labels.title} onClose={() => setLabels(null)} />}
    </div>
  );
}
