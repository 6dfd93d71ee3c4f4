import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { DraftLine, LineTotals, ResolvedLine } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { findUnitChoice, formatQtyWithUnit, withSaleUnit } from '../../ui/quantity';
import { isLabourLine } from './cart';
import { QtyInput } from './QtyInput';

export interface LineRowProps {
  /** Position on the bill, from 0. */
  index: number;
  line: DraftLine;
  /** What the latest preview says of this line; undefined until the first preview. */
  resolved: ResolvedLine | undefined;
  totals: LineTotals | undefined;
  warnings: readonly string[];
  priceEditable: boolean;
  itemizedDiscounts: boolean;
  onChange: (line: DraftLine) => void;
  onRemove: () => void;
}

/** One row of the bill: every figure but the typed ones is the preview's. */
export function LineRow({ index, line, resolved, totals, warnings, priceEditable, itemizedDiscounts, onChange, onRemove }: LineRowProps) {
  const { t } = useTranslation();
  const n = index + 1;
  const free = line.kind === 'free_service';
  const units = resolved?.units ?? [];
  const ownUnit = resolved !== undefined && resolved.unitCode !== resolved.baseUnitCode;
  const patch = (changed: Partial<DraftLine>) => onChange({ ...line, ...changed });

  return (
    <tr className="border-b align-top">
      <td className="py-2 pe-2 text-muted-foreground tabular">{n}</td>
      <td className="py-2 pe-2">
        <div className="font-semibold" dir="auto">
          {line.kind === 'buyback' && <span className="me-2 rounded bg-muted px-1 text-xs">{t('pos.buyback')}</span>}
          {isLabourLine(line) ? line.description : (resolved?.description ?? '…')}
          {line.vehicleType && ` (${t(`vehicleTypes.${line.vehicleType}`, { defaultValue: line.vehicleType })})`}
        </div>
        {resolved && (
          <div className="flex flex-wrap gap-2 text-xs text-muted-foreground">
            {resolved.code && <span className="font-mono">{resolved.code}</span>}
            {ownUnit && <span>{t('pos.baseQty', { qty: formatQtyWithUnit(resolved.baseQtyMilli, resolved.baseUnitCode) })}</span>}
            {resolved.stockMilli !== null && (
              <span>{t('pos.inStock', { qty: formatQtyWithUnit(resolved.stockMilli, resolved.baseUnitCode) })}</span>
            )}
          </div>
        )}
        {warnings.map((key) => (
          <p key={key} className="text-xs text-warning">
            {t(key)}
          </p>
        ))}
      </td>
      <td className="py-2 pe-2">
        <QtyInput
          value={line.qtyMilli}
          label={t('pos.columns.qty')}
          fractional={resolved?.isFractional ?? true}
          onChange={(qtyMilli) => patch({ qtyMilli })}
        />
        {units.length > 1 ? (
          <select
            aria-label={t('pos.unit', { n })}
            className="mt-1 block h-8 w-20 rounded-md border border-input bg-background text-sm"
            value={findUnitChoice(units, line.saleUnitId ?? null)?.unitId ?? ''}
            onChange={(e) => {
              const choice = units.find((u) => String(u.unitId) === e.target.value);
              if (choice) onChange(withSaleUnit(line, choice));
            }}
          >
            {units.map((u) => (
              <option key={u.unitId} value={u.unitId}>
                {u.code}
              </option>
            ))}
          </select>
        ) : (
          resolved?.unitCode && <div className="text-end text-xs text-muted-foreground">{resolved.unitCode}</div>
        )}
      </td>
      <td className="py-2 pe-2 text-end">
        {(priceEditable && !free) || isLabourLine(line) ? (
          <AmountInput
            id={`price-${index}`}
            aria-label={t('pos.columns.price')}
            className="w-28"
            value={line.unitPricePaisa}
            onChange={(p) => patch({ unitPricePaisa: p ?? 0 })}
          />
        ) : (
          <span className="tabular">
            {free ? t('print.free') : formatMoney(totals?.chargedPricePaisa ?? resolved?.unitPricePaisa ?? 0)}
          </span>
        )}
      </td>
      {itemizedDiscounts && (
        <td className="py-2 pe-2 text-end">
          {!free && line.kind !== 'buyback' && (
            <AmountInput
              id={`disc-${index}`}
              aria-label={t('pos.columns.disc')}
              className="w-24"
              optional
              value={line.lineDiscountPaisa}
              onChange={(p) => patch({ lineDiscountPaisa: p ?? 0 })}
            />
          )}
        </td>
      )}
      <td className="py-2 pe-2 text-end font-semibold tabular" data-testid="line-amount">
        {totals ? formatMoney(totals.lineTotalPaisa) : '…'}
      </td>
      <td className="py-2">
        <Button variant="ghost" size="icon" aria-label={t('pos.remove', { n })} onClick={onRemove}>
          <X className="h-4 w-4" aria-hidden="true" />
        </Button>
      </td>
    </tr>
  );
}
