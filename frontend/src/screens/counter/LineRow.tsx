import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { DraftLine, LineTotals, MembershipRow, ResolvedLine, StaffMember } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { findUnitChoice, formatQtyWithUnit, withSaleUnit } from '../../ui/quantity';
import { isLabourLine, tyrePositionsFor } from './cart';
import { LabourEditors } from './LabourEditors';
import { LineLotsEditor } from './LineLotsEditor';
import { MembershipChoice } from './MembershipChoice';
import { QtyInput } from './QtyInput';
import { TyrePositionPicker } from './TyrePositionPicker';

/** What the bill around a line offers its editors. */
export interface LineSurroundings {
  /** The active staff. */
  staff: readonly StaffMember[];
  /** The chosen vehicle's type; undefined without a vehicle. */
  vehicleType: string | undefined;
  /** The customer's usable memberships; null without a customer. */
  memberships: readonly MembershipRow[] | null;
}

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
  around: LineSurroundings;
  onChange: (line: DraftLine) => void;
  onRemove: () => void;
  removeRef: (button: HTMLButtonElement | null) => void;
}

/** One row of the bill: every figure but the typed ones is the preview's. */
export function LineRow({
  index,
  line,
  resolved,
  totals,
  warnings,
  priceEditable,
  itemizedDiscounts,
  around,
  onChange,
  onRemove,
  removeRef,
}: LineRowProps) {
  const { t } = useTranslation();
  const n = index + 1;
  // The line's boxes are named with its item, so that a screen reader tells the lines apart.
  const item = resolved?.description || `#${n}`;
  const free = line.kind === 'free_service';
  const units = resolved?.units ?? [];
  const ownUnit = resolved !== undefined && resolved.unitCode !== resolved.baseUnitCode;
  const patch = (changed: Partial<DraftLine>) => onChange({ ...line, ...changed });
  const labour = isLabourLine(line);
  const memberships = around.memberships;
  const offersMembership = line.kind === 'package' && memberships !== null && (memberships.length > 0 || (line.membershipId ?? null) !== null);

  return (
    <tr className="border-b align-top">
      <td className="py-2 pe-2 text-muted-foreground tabular">{n}</td>
      <td className="py-2 pe-2">
        {labour ? (
          <LabourEditors line={line} staff={around.staff} onChange={patch} />
        ) : (
          <div className="font-semibold">
            {line.kind === 'buyback' && <span className="me-2 rounded bg-muted px-1 text-xs">{t('pos.buyback')}</span>}
            {/* Isolated, not right-aligned: an Urdu name stays at the start, over its code. */}
            <bdi>{resolved?.description ?? '…'}</bdi>
            {line.vehicleType && ` (${t(`vehicleTypes.${line.vehicleType}`, { defaultValue: line.vehicleType })})`}
          </div>
        )}
        {resolved && !labour && (
          <div className="flex flex-wrap gap-2 text-xs text-muted-foreground">
            {resolved.code && <span className="font-mono">{resolved.code}</span>}
            {ownUnit && <span>{t('pos.baseQty', { qty: formatQtyWithUnit(resolved.baseQtyMilli, resolved.baseUnitCode) })}</span>}
            {resolved.stockMilli !== null && <span>{t('pos.inStock', { qty: formatQtyWithUnit(resolved.stockMilli, resolved.baseUnitCode) })}</span>}
          </div>
        )}
        {resolved && (resolved.serialized || resolved.batched) && (
          <LineLotsEditor line={line} serialized={resolved.serialized} batched={resolved.batched} onChange={patch} />
        )}
        {resolved?.tyre && around.vehicleType !== undefined && (
          <TyrePositionPicker
            positions={tyrePositionsFor(around.vehicleType)}
            chosen={line.tyrePositions ?? []}
            max={Math.floor(line.qtyMilli / 1000)}
            labelOf={(position) => t(`pos.positions.${position}`)}
            onChange={(tyrePositions) => patch({ tyrePositions })}
          />
        )}
        {offersMembership && (
          <MembershipChoice memberships={memberships} value={line.membershipId ?? null} onChange={(membershipId) => patch({ membershipId })} />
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
          label={t('pos.lineQty', { item })}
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
        {(priceEditable && !free) || labour ? (
          <AmountInput
            id={`price-${index}`}
            aria-label={t('pos.columns.price')}
            className="ms-auto w-28"
            value={line.unitPricePaisa}
            onChange={(p) => patch({ unitPricePaisa: p ?? 0 })}
          />
        ) : (
          <span className="whitespace-nowrap tabular">
            {free ? t('print.free') : formatMoney(totals?.chargedPricePaisa ?? resolved?.unitPricePaisa ?? 0)}
          </span>
        )}
      </td>
      {itemizedDiscounts && (
        <td className="py-2 pe-2 text-end">
          {!free && line.kind !== 'buyback' && (
            <AmountInput
              id={`disc-${index}`}
              aria-label={t('pos.lineDiscount', { item })}
              className="ms-auto w-24"
              optional
              value={line.lineDiscountPaisa}
              onChange={(p) => patch({ lineDiscountPaisa: p ?? 0 })}
            />
          )}
        </td>
      )}
      <td className="whitespace-nowrap py-2 pe-2 text-end font-semibold tabular" data-testid="line-amount">
        {totals ? formatMoney(totals.lineTotalPaisa) : '…'}
      </td>
      <td className="py-2">
        <Button ref={removeRef} variant="ghost" size="icon" aria-label={t('pos.removeItem', { item })} onClick={onRemove}>
          <X className="h-4 w-4" aria-hidden="true" />
        </Button>
      </td>
    </tr>
  );
}
