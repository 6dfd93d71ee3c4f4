import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';

/** The database and audit-log check, and the stock check with its repair. Run on demand, never cached. */
export function AboutChecks() {
  const { t } = useTranslation();
  const integrity = useMutation({ mutationFn: () => api.checkIntegrity() });
  // The screen shows how many levels differ: one row of the paged list carries that count.
  const stock = useMutation({ mutationFn: () => api.stockCheck(1, 0) });
  // The levels the last recount of this visit repaired.
  const [repaired, setRepaired] = useState(0);
  const recount = useMutation({
    mutationFn: () => api.recountStock(),
    onSuccess: (count) => {
      setRepaired(count);
      stock.mutate();
    },
  });

  const report = integrity.data;
  const mismatches = stock.data?.total;
  const stockError = stock.isError ? stock.error : recount.isError ? recount.error : null;

  return (
    <div className="flex flex-col gap-3">
      <div className="flex gap-2">
        <Button variant="outline" disabled={integrity.isPending} onClick={() => integrity.mutate()}>
          {t('settings.integrity')}
        </Button>
        <Button variant="outline" disabled={stock.isPending} onClick={() => stock.mutate()}>
          {t('settings.stockCheck')}
        </Button>
      </div>
      {integrity.isError && <Alert variant="destructive">{errorText(t, integrity.error)}</Alert>}
      {report &&
        (report.databaseOk && report.audit.ok && report.keptCopies.length === 0 ? (
          <Alert>{t('settings.integrityOk', { count: report.audit.checked })}</Alert>
        ) : (
          <Alert variant="destructive" className="flex flex-col gap-1">
            {!report.databaseOk && <span>{t('settings.integrityBad', { message: report.databaseMessage })}</span>}
            {!report.audit.ok && <span>{t('settings.auditBroken', { id: report.audit.firstBadId })}</span>}
            {report.keptCopies.length > 0 && (
              <span>
                {t('settings.keptCopiesRebuilt', {
                  tables: report.keptCopies.map((table) => t(`settings.keptTables.${table}`, { defaultValue: table })).join(', '),
                })}
              </span>
            )}
          </Alert>
        ))}
      {stockError ? (
        <Alert variant="destructive">{errorText(t, stockError)}</Alert>
      ) : (
        mismatches !== undefined &&
        (mismatches === 0 ? (
          <Alert>{repaired > 0 ? t('settings.stockRepaired', { count: repaired }) : t('settings.stockOk')}</Alert>
        ) : (
          <Alert variant="destructive" className="flex items-center justify-between gap-3">
            <span>{t('settings.stockBad', { count: mismatches })}</span>
            <Button size="sm" variant="outline" disabled={recount.isPending} onClick={() => recount.mutate()}>
              {t('settings.recount')}
            </Button>
          </Alert>
        ))
      )}
    </div>
  );
}
