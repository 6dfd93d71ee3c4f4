import type { CustomerRow } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';

/** A matching customer: who, how to reach them, their vehicles, and what they owe or have in advance. */
export function CustomerOptionText({ row }: { row: CustomerRow }) {
  return (
    <>
      <div className="min-w-0 flex-1">
        <div className="truncate font-medium">
          <span dir="auto">{row.name}</span>
          {row.companyName !== '' && (
            <span dir="auto" className="ms-2 text-sm text-muted-foreground">
              {row.companyName}
            </span>
          )}
        </div>
        <div className="flex flex-wrap gap-x-3 text-sm text-muted-foreground">
          {row.phone !== '' && <span className="font-mono">{row.phone}</span>}
          {row.vehicles.length > 0 && <span dir="auto">{row.vehicles.join(', ')}</span>}
        </div>
      </div>
      {row.balancePaisa !== 0 && (
        <span data-testid="customer-balance" className={classNames('tabular', row.balancePaisa > 0 ? 'font-bold text-destructive' : 'text-success')}>
          {formatMoney(row.balancePaisa)}
        </span>
      )}
    </>
  );
}
