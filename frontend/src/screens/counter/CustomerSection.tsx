import type { Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import type { InvoiceDraft, InvoicePreview, VisitSummary } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { VehicleRow } from './VehicleRow';
import { VisitFacts } from './VisitFacts';

export interface CustomerSectionProps {
  cart: InvoiceDraft;
  /** The chosen customer's visit summary once it is in. */
  visit: VisitSummary | null;
  onPick: () => void;
  onWalkin: () => void;
  onCart: (patch: Partial<InvoiceDraft>) => void;
  preview: InvoicePreview | null;
  onAddVehicle: () => void;
  onOdometerDone: () => void;
}

/**
 * Who the bill is for: a chosen customer with their balance, vehicle and earlier visits, or a
 * walk-in with an optional name and phone. The odometer box is reachable through the ref.
 */
export function CustomerSection({
  ref: odometerRef,
  cart,
  visit,
  onPick,
  onWalkin,
  onCart,
  preview,
  onAddVehicle,
  onOdometerDone,
}: CustomerSectionProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const term = useTerm();
  const vehiclesOn = useModule('vehicles');
  const customer = cart.customerId !== null ? visit?.customer : undefined;
  const balance = customer?.balancePaisa ?? 0;
  const shown = cart.customerId !== null ? visit : null;

  return (
    <section aria-label={term('customer')} className="grid gap-2">
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="outline" data-testid="pick-customer" onClick={onPick}>
          <span dir="auto">{customer?.name ?? t('pos.chooseCustomer', { customer: term('customer') })}</span>
          <kbd className="rounded border px-1 text-xs text-muted-foreground">F2</kbd>
        </Button>
        {cart.customerId !== null ? (
          <>
            {customer && <span className="font-mono text-sm">{customer.phone}</span>}
            {balance !== 0 && (
              <span className="text-sm">
                {t('pos.balance')}:{' '}
                <span className={classNames('font-semibold', balance > 0 ? 'text-destructive' : 'text-success')}>{formatMoney(balance)}</span>
              </span>
            )}
            <Button variant="ghost" size="sm" onClick={onWalkin}>
              {t('pos.walkin')}
            </Button>
          </>
        ) : (
          <>
            <Input
              className="w-48"
              aria-label={t('pos.walkinName')}
              placeholder={t('pos.walkinName')}
              value={cart.walkinName}
              onChange={(e) => onCart({ walkinName: e.target.value })}
            />
            <Input
              className="w-40"
              aria-label={t('pos.walkinPhone')}
              placeholder={t('pos.walkinPhone')}
              value={cart.walkinPhone}
              onChange={(e) => onCart({ walkinPhone: e.target.value })}
            />
          </>
        )}
      </div>
      {shown && vehiclesOn && (
        <VehicleRow
          ref={odometerRef}
          cart={cart}
          vehicles={shown.vehicles}
          preview={preview}
          onCart={onCart}
          onAddVehicle={onAddVehicle}
          onOdometerDone={onOdometerDone}
        />
      )}
      {shown && <VisitFacts visit={shown} vehicle={shown.vehicles.find((v) => v.id === cart.vehicleId)} />}
    </section>
  );
}
