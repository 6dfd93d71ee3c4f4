import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { PaymentType } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';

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
  const list = useQuery({ queryKey: queryKeys.paymentTypes, queryFn: () => api.listPaymentTypes() });
  const [name, setName] = useState('');

  const save = useMutation({
    mutationFn: (row: PaymentTypeSave) => api.savePaymentType(row.id, row.name, row.isCash, row.isActive),
    onSuccess: (rows) => {
      queryClient.setQueryData(queryKeys.paymentTypes, rows);
      setName('');
    },
  });

  const change = (row: PaymentType, over: Partial<PaymentTypeSave>) =>
    save.mutate({ id: row.id, name: row.name, isCash: row.isCash, isActive: row.isActive, ...over });

  const add = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() !== '' && !save.isPending) save.mutate({ id: null, name, isCash: false, isActive: true });
  };

  const error = save.isError ? save.error : list.isError ? list.error : null;

  return (
    <Card className="max-w-2xl">
      <CardHeader>
        <CardTitle>{t('paymentTypes.title')}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <form onSubmit={add} className="flex gap-2">
          <Input
            placeholder={t('paymentTypes.name')}
            aria-label={t('paymentTypes.name')}
            dir="auto"
            value={name}
            onChange={(e) => {
              setName(e.target.value);
              if (save.isError) save.reset();
            }}
          />
          <Button type="submit" disabled={name.trim() === '' || save.isPending}>
            {t('paymentTypes.add')}
          </Button>
        </form>
        {error && <Alert variant="destructive">{errorText(t, error)}</Alert>}
        <table className="w-full" data-testid="payment-types">
          <tbody>
            {(list.data ?? []).map((row) => (
              <tr key={row.id} className={classNames('border-b', !row.isActive && 'text-muted-foreground')}>
                <td className="py-2">
                  <span className="font-semibold" dir="auto">
                    {row.name}
                  </span>
                  {row.isSystem && (
                    <span className="ms-2 rounded bg-muted px-1.5 py-0.5 text-xs">{t('paymentTypes.system')}</span>
                  )}
                </td>
                <td className="py-2">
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
                </td>
                <td className="py-2 text-end">
                  {!row.isSystem && (
                    <Button
                      variant="outline"
                      size="sm"
                      disabled={save.isPending}
                      onClick={() => change(row, { isActive: !row.isActive })}
                    >
                      {t(row.isActive ? 'common.inactive' : 'common.active')}
                    </Button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
    </Card>
  );
}
