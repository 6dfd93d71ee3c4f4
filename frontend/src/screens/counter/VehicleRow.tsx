import { Plus } from 'lucide-react';
import type { Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { useTerm } from '../../app/useTerm';
import type { InvoiceDraft, InvoicePreview, Vehicle } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { formatNumber } from '../../i18n/format';
import { vehicleLabel } from '../../lib/vehicleLabel';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { kmFromText } from './kmText';

export interface VehicleRowProps {
  cart: InvoiceDraft;
  /** The customer's vehicles, from the visit summary. */
  vehicles: readonly Vehicle[];
  preview: InvoicePreview | null;
  onCart: (patch: Partial<InvoiceDraft>) => void;
  onAddVehicle: () => void;
  /** Enter in the odometer box: the reading is in, on to the items. */
  onOdometerDone: () => void;
}

/**
 * Which of the customer's vehicles the bill is for, with the odometer and the distance to the
 * next change. The next due distance and visit date are the native preview's.
 */
export function VehicleRow({
  ref: odometerRef,
  cart,
  vehicles,
  preview,
  onCart,
  onAddVehicle,
  onOdometerDone,
}: VehicleRowProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const term = useTerm();
  const chosen = vehicles.find((v) => v.id === cart.vehicleId);
  const lastKm = chosen?.data.lastOdometerKm;

  return (
    <div className="flex flex-wrap items-end gap-3">
      <div className="flex items-end gap-1">
        <label className="grid gap-1 text-sm">
          {term('vehicle')}
          <NativeSelect
            id="pos-vehicle"
            className="h-9 w-64 text-sm"
            value={cart.vehicleId ?? ''}
            onChange={(e) => onCart({ vehicleId: e.target.value === '' ? null : Number(e.target.value), intervalKm: null })}
          >
            <option value="">{t('pos.noVehicle')}</option>
            {vehicles.map((v) => (
              <option key={v.id} value={v.id}>
                {vehicleLabel(v)}
              </option>
            ))}
          </NativeSelect>
        </label>
        <Button
          variant="outline"
          size="icon"
          className="h-9 w-9"
          data-testid="pos-add-vehicle"
          aria-label={t('customers.addVehicle')}
          title={t('customers.addVehicle')}
          onClick={onAddVehicle}
        >
          <Plus className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
      {chosen && (
        <>
          <label className="grid gap-1 text-sm">
            {t('pos.odometer')}
            <Input
              ref={odometerRef}
              inputMode="numeric"
              className="h-9 w-32 tabular"
              placeholder={lastKm !== null && lastKm !== undefined ? String(lastKm) : undefined}
              value={cart.odometerKm ?? ''}
              onChange={(e) => onCart({ odometerKm: kmFromText(e.target.value) })}
              onKeyDown={(e) => {
                if (e.key !== 'Enter') return;
                e.preventDefault();
                onOdometerDone();
              }}
            />
          </label>
          <label className="grid gap-1 text-sm">
            {t('pos.interval')}
            <Input
              inputMode="numeric"
              className="h-9 w-32 tabular"
              value={cart.intervalKm ?? ''}
              onChange={(e) => onCart({ intervalKm: kmFromText(e.target.value) })}
            />
          </label>
          <p role="status" aria-live="polite" className="pb-2 text-sm">
            {preview?.nextDueKm !== null && preview?.nextDueKm !== undefined && (
              <span className="font-semibold">{t('pos.nextDue', { km: formatNumber(preview.nextDueKm, 0) })}</span>
            )}
            {preview?.expectedVisitDate && (
              <span className="ms-2 text-muted-foreground">{t('pos.expectedVisit', { date: formatDate(preview.expectedVisitDate) })}</span>
            )}
          </p>
        </>
      )}
    </div>
  );
}
