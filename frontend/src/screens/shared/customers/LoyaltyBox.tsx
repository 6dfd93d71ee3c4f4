import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useStatus } from '../../../app/StatusContext';
import { api } from '../../../bridge/api';
import type { LoyaltyEntry, LoyaltyView } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { formatDate, formatDateTime } from '../../../i18n/dates';
import { formatMoney, formatNumber } from '../../../i18n/format';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { classNames } from '../../../ui/classNames';
import { Input } from '../../../ui/Input';
import { Label } from '../../../ui/Label';
import { pointsOf } from './loyaltyPoints';

export interface LoyaltyBoxProps {
  customerId: number;
}

const SHOWN = 20;
const MIN_REASON = 3;

/**
 * The customer's loyalty points, the card number, and for the owner a manual adjustment with a
 * reason. Points, their value and expiry are the native side's.
 */
export function LoyaltyBox({ customerId }: LoyaltyBoxProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const admin = useStatus()?.session?.role === 'admin';
  const { queryKey } = queries.loyalty(customerId);
  const loyalty = useQuery(queries.loyalty(customerId));
  const [card, setCard] = useState<string | null>(null);
  const [points, setPoints] = useState('');
  const [reason, setReason] = useState('');

  const stored = (view: LoyaltyView) => {
    client.setQueryData(queryKey, view);
    setCard(null);
    setPoints('');
    setReason('');
  };
  const saveCard = useMutation({ mutationFn: (cardNo: string) => api.setLoyaltyCard(customerId, cardNo), onSuccess: stored });
  const adjust = useMutation({
    mutationFn: (change: { points: number; reason: string }) => api.adjustLoyalty(customerId, change.points, change.reason),
    onSuccess: stored,
  });

  if (loyalty.isPending) return null;
  if (loyalty.isError) return <Alert variant="destructive">{errorText(t, loyalty.error)}</Alert>;
  const view = loyalty.data;

  const cardText = card ?? view.cardNo;
  const typedPoints = pointsOf(points);
  const canAdjust = typedPoints !== null && reason.trim().length >= MIN_REASON && !adjust.isPending;
  const failure = saveCard.error ?? adjust.error;

  const submitCard = (e: FormEvent) => {
    e.preventDefault();
    if (card !== null && card !== view.cardNo) saveCard.mutate(card);
  };
  const submitAdjust = (e: FormEvent) => {
    e.preventDefault();
    if (canAdjust) adjust.mutate({ points: typedPoints, reason: reason.trim() });
  };

  return (
    <section data-testid="loyalty-box" className="flex flex-col gap-3 rounded-md border p-4">
      <p>
        <span className="text-lg font-semibold">{t('loyalty.points', { count: view.points })}</span>{' '}
        <span className="text-muted-foreground">{t('loyalty.worth', { amount: formatMoney(view.valuePaisa) })}</span>
      </p>
      <div className="flex flex-wrap gap-4">
        <form onSubmit={submitCard} className="flex items-end gap-2">
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="loyalty-card">{t('loyalty.card')}</Label>
            <Input
              id="loyalty-card"
              className="w-48 font-mono"
              placeholder={t('loyalty.card')}
              value={cardText}
              onChange={(e) => setCard(e.target.value)}
            />
          </div>
          {card !== null && card !== view.cardNo && (
            <Button type="submit" disabled={saveCard.isPending}>
              {t('common.save')}
            </Button>
          )}
        </form>
        {admin && (
          <form onSubmit={submitAdjust} className="flex items-end gap-2">
            <Input
              aria-label={t('loyalty.adjustPoints')}
              placeholder={t('loyalty.adjustPoints')}
              inputMode="numeric"
              className="w-28 tabular"
              value={points}
              onChange={(e) => setPoints(e.target.value.replace(/[^0-9-]/g, ''))}
            />
            <Input
              aria-label={t('loyalty.adjustReason')}
              placeholder={t('loyalty.adjustReason')}
              dir="auto"
              className="w-56"
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
            <Button type="submit" variant="outline" disabled={!canAdjust}>
              {t('loyalty.adjust')}
            </Button>
          </form>
        )}
      </div>
      {failure && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
      {view.history.length > 0 && (
        <table data-testid="loyalty-history" className="w-full text-sm">
          <tbody>
            {view.history.slice(0, SHOWN).map((entry, i) => (
              <HistoryRow key={i} entry={entry} />
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function HistoryRow({ entry }: { entry: LoyaltyEntry }) {
  const { t } = useTranslation();
  const note = entry.note || (entry.expiresOn ? t('loyalty.expires', { date: formatDate(entry.expiresOn) }) : '');
  return (
    <tr className="border-t">
      <td className="py-1 pe-3 whitespace-nowrap tabular">{formatDateTime(entry.at)}</td>
      <td className="py-1 pe-3">{t(`loyalty.kinds.${entry.kind}`)}</td>
      <td className="py-1 pe-3 font-mono">{entry.invoiceNo ?? ''}</td>
      <td dir="auto" className="py-1 pe-3 text-muted-foreground">
        {note}
      </td>
      <td className={classNames('py-1 text-end tabular', entry.points < 0 ? 'text-destructive' : 'text-success')}>
        {(entry.points > 0 ? '+' : '') + formatNumber(entry.points, 0)}
      </td>
    </tr>
  );
}
