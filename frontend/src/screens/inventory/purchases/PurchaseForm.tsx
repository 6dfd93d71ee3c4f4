import { useMutation, useQuery } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../../app/StatusContext';
import { api } from '../../../bridge/api';
import type { PoView, ProductRow } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { ItemSearch } from '../../../ui/ItemSearch';
import { NativeSelect } from '../../../ui/NativeSelect';
import { BillPhotoField } from './BillPhotoField';
import { PurchaseFormFoot } from './PurchaseFormFoot';
import { PurchaseLineRow } from './PurchaseLineRow';
import {
  emptyPurchaseForm,
  formFromView,
  payNowOf,
  poInputOf,
  purchaseLineFromProduct,
  purchaseTotals,
  type PurchaseFormState,
  type PurchaseLine,
} from './purchaseLine';

export interface OrderStart {
  supplierId: number | null;
  lines: PurchaseLine[];
}

export interface PurchaseFormProps {
  mode: 'stockIn' | 'order';
  start: OrderStart | null;
  editing: PoView | null;
  onClose: () => void;
  onSaved: (view: PoView) => void;
}

function initialForm(start: OrderStart | null, editing: PoView | null): PurchaseFormState {
  if (editing) return formFromView(editing);
  return { ...emptyPurchaseForm(start?.supplierId ?? null), lines: start?.lines ?? [] };
}

/** Goods in with their bill (stock in), or an order to send to a supplier (new or edited). */
export function PurchaseForm({ mode, start, editing, onClose, onSaved }: PurchaseFormProps) {
  const { t } = useTranslation();
  const batchesOn = useModule('batches_expiry');
  const serialsOn = useModule('serials') && mode === 'stockIn';
  const warehousesOn = useModule('warehouses');
  const [form, setForm] = useState(() => initialForm(start, editing));
  const [notice, setNotice] = useState<string | null>(null);
  // An order goes to a supplier: a press without one marks the box and goes there.
  const [supplierMissing, setSupplierMissing] = useState(false);
  const supplierBox = useRef<HTMLSelectElement>(null);
  const set = (patch: Partial<PurchaseFormState>) => setForm((f) => ({ ...f, ...patch }));

  const lookups = useQuery(queries.productLookups());
  const warehouses = useQuery({ ...queries.warehouses(), enabled: warehousesOn });
  const suppliers = [...(lookups.data?.suppliers ?? [])].sort((a, b) => a.name.localeCompare(b.name));
  const activeWarehouses = (warehouses.data ?? []).filter((w) => w.isActive);
  const unitCodes = new Map((lookups.data?.units ?? []).map((u) => [u.id, u.code]));

  const totals = purchaseTotals(form);

  const addItem = (row: ProductRow, qtyMilli: number) => {
    if (row.kind !== 'stock') {
      setNotice(t('purchases.stockOnly'));
      return;
    }
    setNotice(null);
    purchaseLineFromProduct(row, qtyMilli, unitCodes).then(
      (line) => setForm((f) => ({ ...f, lines: [...f.lines, line] })),
      (e: unknown) => setNotice(errorText(t, e)),
    );
  };
  const setLine = (i: number, line: PurchaseLine) => setForm((f) => ({ ...f, lines: f.lines.map((l, j) => (j === i ? line : l)) }));
  const removeLine = (i: number) => setForm((f) => ({ ...f, lines: f.lines.filter((_, j) => j !== i) }));

  const save = useMutation({
    mutationFn: ({ sent, ordered }: { sent: PurchaseFormState; ordered: boolean }) =>
      mode === 'stockIn'
        ? api.stockIn(poInputOf(sent), payNowOf(sent, purchaseTotals(sent).totalPaisa))
        : api.savePurchaseOrder(editing?.id ?? null, poInputOf(sent), ordered),
    onSuccess: (view) => {
      onSaved(view);
    },
  });
  const send = (ordered: boolean) => {
    if (mode === 'order' && form.supplierId === null) {
      setSupplierMissing(true);
      supplierBox.current?.focus();
      return;
    }
    save.mutate({ sent: form, ordered });
  };
  const blocked = form.lines.length === 0 || save.isPending;

  const title = mode === 'stockIn' ? t('purchases.stockInTitle') : editing ? t('purchases.editOrder', { no: editing.poNo }) : t('purchases.newOrder');

  return (
    <section className="flex flex-col gap-4" aria-label={title}>
      {/* One line for the title and its note, so that the foot's buttons stay in a short window. */}
      <div className="flex flex-wrap items-baseline gap-x-3">
        <h2 className="text-xl font-semibold">{title}</h2>
        <p className="text-muted-foreground">{t(mode === 'stockIn' ? 'purchases.stockInIntro' : 'purchases.orderIntro')}</p>
      </div>
      <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
        <Field id="po-supplier" label={t('purchases.supplier')} error={supplierMissing ? t('errors.supplierRequired') : undefined}>
          <NativeSelect
            ref={supplierBox}
            id="po-supplier"
            aria-invalid={supplierMissing ? 'true' : undefined}
            value={form.supplierId ?? ''}
            onChange={(e) => {
              setSupplierMissing(false);
              set({ supplierId: e.target.value === '' ? null : Number(e.target.value) });
            }}
          >
            <option value="">{mode === 'stockIn' ? t('purchases.noSupplier') : '—'}</option>
            {suppliers.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
        <Field id="po-bill" label={t('purchases.billNo')}>
          <Input id="po-bill" value={form.billNo} onChange={(e) => set({ billNo: e.target.value })} />
        </Field>
        {warehousesOn && activeWarehouses.length > 1 && (
          <Field id="po-wh" label={t('stock.warehouse')}>
            <NativeSelect
              id="po-wh"
              value={form.warehouseId ?? ''}
              onChange={(e) => set({ warehouseId: e.target.value === '' ? null : Number(e.target.value) })}
            >
              {activeWarehouses.map((w) => (
                <option key={w.id} value={w.isDefault ? '' : w.id}>
                  {w.name}
                </option>
              ))}
            </NativeSelect>
          </Field>
        )}
        <BillPhotoField chosen={form.billImage.kind === 'set'} onPicked={(dataUrl) => set({ billImage: { kind: 'set', dataUrl } })} />
      </div>
      <ItemSearch autoFocus placeholder={t('purchases.addItem')} onAdd={addItem} />
      {notice && <Alert>{notice}</Alert>}
      <div className="overflow-x-auto rounded-md border">
        <table className="w-full text-base" data-testid="purchase-lines">
          <thead className="bg-muted/50 text-start text-sm text-muted-foreground">
            <tr>
              <th className="p-2 text-start">{t('pos.columns.item')}</th>
              <th className="p-2 text-start">{t('pos.columns.qty')}</th>
              <th className="p-2 text-start">{t('purchases.unit')}</th>
              <th className="p-2 text-start">{t('purchases.price')}</th>
              <th className="p-2 text-end">{t('pos.columns.amount')}</th>
              <th className="p-2 text-start">{t('purchases.newPrices')}</th>
              <th className="p-2" />
            </tr>
          </thead>
          <tbody>
            {form.lines.map((line, i) => (
              <PurchaseLineRow
                key={i}
                line={line}
                index={i}
                batchesOn={batchesOn}
                serialsOn={serialsOn}
                onChange={(l) => setLine(i, l)}
                onRemove={() => removeLine(i)}
              />
            ))}
            {form.lines.length === 0 && (
              <tr>
                <td colSpan={7} className="p-4 text-center text-muted-foreground">
                  {t('purchases.noLines')}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
      {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
      <PurchaseFormFoot form={form} totals={totals} stockIn={mode === 'stockIn'} onChange={set}>
        <Button variant="outline" onClick={onClose} disabled={save.isPending}>
          {t('common.cancel')}
        </Button>
        {mode === 'order' ? (
          <>
            <Button variant="outline" disabled={blocked} onClick={() => send(false)}>
              {t('purchases.saveDraft')}
            </Button>
            <Button data-testid="save-purchase" disabled={blocked} onClick={() => send(true)}>
              {t('purchases.placeOrder')}
            </Button>
          </>
        ) : (
          <Button data-testid="save-purchase" disabled={blocked} onClick={() => send(true)}>
            {t('purchases.receiveNow')}
          </Button>
        )}
      </PurchaseFormFoot>
    </section>
  );
}
