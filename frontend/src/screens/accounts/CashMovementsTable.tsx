import { useTranslation } from 'react-i18next';

import type { CashMove } from '../../bridge/bindings.gen';
import { formatTime } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';

export function CashMovementsTable({ moves }: { moves: readonly CashMove[] }) {
  const { t } = useTranslation();
  if (moves.length === 0) {
    return (
      <p data-testid="cash-movements" className="rounded-lg border p-6 text-center text-muted-foreground">
        {t('money.noMovements')}
      </p>
    );
  }
  return (
    <div className="overflow-x-auto rounded-lg border">
      <table data-testid="cash-movements" className="w-full text-base">
        <thead className="bg-muted/50 text-start text-sm text-muted-foreground">
          <tr>
            <th className="px-3 py-2 text-start font-medium">{t('stock.when')}</th>
            <th className="px-3 py-2 text-start font-medium">{t('stock.movement')}</th>
            <th className="px-3 py-2 text-start font-medium">{t('stock.reference')}</th>
            <th className="px-3 py-2 text-end font-medium">{t('ledger.amount')}</th>
            <th className="px-3 py-2 text-start font-medium">{t('stock.by')}</th>
          </tr>
        </thead>
        <tbody>
          {moves.map((move, i) => (
            <tr key={i} className="border-t">
              <td className="px-3 py-2 tabular">{formatTime(move.at)}</td>
              <td className="px-3 py-2">{t(`money.kinds.${move.kind}`)}</td>
              <td className="px-3 py-2" dir="auto">
                <span className="font-mono text-sm">{move.reference}</span> {move.party}
              </td>
              <td className={classNames('px-3 py-2 text-end tabular whitespace-nowrap', move.amountPaisa < 0 ? 'text-destructive' : 'text-success')}>
                {formatMoney(move.amountPaisa)}
              </td>
              <td className="px-3 py-2">{move.userName}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
