import { useTranslation } from 'react-i18next';

import type { Vehicle, VisitSummary } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { formatMoney, formatNumber } from '../../i18n/format';

export interface VisitFactsProps {
  visit: VisitSummary;
  /** The vehicle chosen on the bill, if any. */
  vehicle: Vehicle | undefined;
}

/** What the counter knows of the customer's earlier visits: the last bill, the tyres on the vehicle, washes left. */
export function VisitFacts({ visit, vehicle }: VisitFactsProps) {
  const { t } = useTranslation();
  const lastKm = vehicle?.data.lastOdometerKm ?? null;
  const lastVisit =
    visit.lastInvoiceNo &&
    [
      t('pos.lastVisit', {
        date: visit.lastVisitDate ? formatDate(visit.lastVisitDate) : '—',
        no: visit.lastInvoiceNo,
        amount: formatMoney(visit.lastTotalPaisa ?? 0),
      }),
      visit.lastOil ? t('pos.lastOil', { name: visit.lastOil }) : null,
      lastKm !== null ? t('pos.lastOdometer', { km: formatNumber(lastKm, 0) }) : null,
    ]
      .filter((part) => part !== null)
      .join(' · ');

  return (
    <>
      {lastVisit && (
        <p data-testid="last-visit" className="text-sm text-muted-foreground" dir="auto">
          {lastVisit}
        </p>
      )}
      {visit.tyres.length > 0 && (
        <p data-testid="fitted-tyres" className="text-sm" dir="auto">
          {visit.tyres
            .map((tyre) => `${t(`pos.positions.${tyre.position}`, { defaultValue: tyre.position })}: ${tyre.name} (${formatDate(tyre.fittedOn)})`)
            .join(' · ')}
        </p>
      )}
      {visit.memberships.length > 0 && (
        <p data-testid="memberships" className="text-sm text-success" dir="auto">
          {visit.memberships
            .map((m) =>
              m.washesLeft !== null
                ? t('pos.membershipLeft', { plan: m.plan, count: m.washesLeft })
                : t('pos.membershipUntil', { plan: m.plan, date: m.endsOn ? formatDate(m.endsOn) : '—' }),
            )
            .join(' · ')}
        </p>
      )}
    </>
  );
}
