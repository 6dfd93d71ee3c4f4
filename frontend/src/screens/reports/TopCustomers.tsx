import { useTranslation } from 'react-i18next';

import type { TopCustomer } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';

export function TopCustomers({ customers }: { customers: TopCustomer[] }) {
  const { t } = useTranslation();
  return (
    <table data-testid="top-customers" className="w-full text-sm">
      <tbody>
        {customers.map((c) => (
          <tr key={c.customerId} className="border-t first:border-t-0">
            <td dir="auto" className="py-1.5 pe-2">
              {c.name}
            </td>
            <td className="px-2 py-1.5 text-muted-foreground">{t('analytics.visits', { count: c.invoices })}</td>
            <td className="px-2 py-1.5 text-muted-foreground">{formatDate(c.lastVisit)}</td>
            <td className="py-1.5 ps-2 text-end font-semibold tabular-nums">{formatMoney(c.salesPaisa)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
