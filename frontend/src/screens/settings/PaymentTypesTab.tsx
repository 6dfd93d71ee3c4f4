import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { PaymentType } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { textLimits } from '../../bridge/textLimits';
import { Button } from '../../ui/Button';
import { ListTab } from './ListTab';

interface PaymentTypeSave {
  id: number | null;
  name: string;
  isCash: boolean;
  isActive: boolean;
}

/** The ways customers pay: new ones added, and each switched on or off or into the cash drawer. */
export function PaymentTypesTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const list = useQuery(queries.paymentTypes());

  const save = useMutation({
    mutationFn: (row: PaymentTypeSave) => api.savePaymentType(row.id, row.name, row.isCash, row.isActive),
    onSuccess: (rows) => queryClient.setQueryData(queryKeys.paymentTypes, rows),
  });

  const change = (row: PaymentType, over: Partial<PaymentTypeSave>) =>
    save.mutate({ id: row.id, name: row.name, isCash: row.isCash, isActive: row.isActive, ...over });

  return (
    <ListTab
      title={t('paymentTypes.title')}
      className="max-w-2xl"
      addByName={{
        label: t('paymentTypes.name'),
        button: t('paymentTypes.add'),
        maxLength: textLimits.paymentTypeName,
        onAdd: (name) => save.mutateAsync({ id: null, name, isCash: false, isActive: true }),
        saving: save,
      }}
      error={save.isError ? save.error : list.isError ? list.error : null}
      rows={list.data ?? []}
      rowKey={(row) => row.id}
      inactive={(row) => !row.isActive}
      testId="payment-types"
      columns={[
        {
          cell: (row) => (
            <>
              <span className="font-semibold" dir="auto">
                {row.name}
              </span>
              {row.isSystem && <span className="ms-2 rounded bg-muted px-1.5 py-0.5 text-xs">{t('paymentTypes.system')}</span>}
            </>
          ),
        },
        {
          cell: (row) => (
            <label className="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                className="h-4 w-4"
                checked={row.isCash}
                disabled={row.isSystem || save.isPending}
                onChange={(e) => change(row, { isCash: e.target.checked })}
              />
              {t('paymentTypes.isCash')}
            </label>
          ),
        },
        {
          className: 'text-end',
          cell: (row) =>
            !row.isSystem && (
              <Button variant="outline" size="sm" disabled={save.isPending} onClick={() => change(row, { isActive: !row.isActive })}>
                {t(row.isActive ? 'common.inactive' : 'common.active')}
              </Button>
            ),
        },
      ]}
    />
  );
}
