import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { UserAdminRow } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { formatDateTime } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { AddUserDialog } from './AddUserDialog';
import { EditUserDialog } from './EditUserDialog';
import { ResetSecretDialog } from './ResetSecretDialog';

type Open = { kind: 'add' } | { kind: 'edit'; row: UserAdminRow } | { kind: 'reset'; row: UserAdminRow } | null;

/** The people who sign in: who they are, how they sign in, and when they last did. */
export function UsersTab() {
  const { t } = useTranslation();
  const users = useQuery({ queryKey: queryKeys.users, queryFn: () => api.listUsers() });
  const [open, setOpen] = useState<Open>(null);
  const close = () => setOpen(null);

  if (users.isError) return <Alert variant="destructive">{errorText(t, users.error)}</Alert>;
  const now = Date.now();

  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between">
        <CardTitle>{t('users.title')}</CardTitle>
        <Button onClick={() => setOpen({ kind: 'add' })}>{t('users.add')}</Button>
      </CardHeader>
      <CardContent>
        <table className="w-full text-start" data-testid="users-table">
          <thead>
            <tr className="border-b text-sm text-muted-foreground">
              <th className="py-2 text-start font-medium">{t('users.name')}</th>
              <th className="py-2 text-start font-medium">{t('users.username')}</th>
              <th className="py-2 text-start font-medium">{t('users.role')}</th>
              <th className="py-2 text-start font-medium">{t('users.signIn')}</th>
              <th className="py-2 text-start font-medium">{t('users.lastLogin')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {(users.data ?? []).map((row) => (
              <tr key={row.id} className={classNames('border-b', !row.isActive && 'text-muted-foreground')}>
                <td className="py-2">
                  <span dir="auto" className="font-medium">
                    {row.name}
                  </span>
                  {!row.isActive && ` (${t('users.inactive')})`}
                  {row.lockedUntil && Date.parse(row.lockedUntil) > now && (
                    <span className="ms-2 text-sm text-warning">
                      {t('users.locked', { time: formatDateTime(row.lockedUntil) })}
                    </span>
                  )}
                </td>
                <td className="py-2 font-mono">{row.username}</td>
                <td className="py-2">{t(`roles.${row.role}`)}</td>
                <td className="py-2">{t(row.authKind === 'pin' ? 'users.pin' : 'users.password')}</td>
                <td className="py-2">{row.lastLoginAt ? formatDateTime(row.lastLoginAt) : '—'}</td>
                <td className="py-2 text-end">
                  <div className="flex justify-end gap-2">
                    <Button variant="outline" size="sm" onClick={() => setOpen({ kind: 'edit', row })}>
                      {t('common.edit')}
                    </Button>
                    <Button variant="outline" size="sm" onClick={() => setOpen({ kind: 'reset', row })}>
                      {t('users.resetSecret')}
                    </Button>
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
      {open?.kind === 'add' && <AddUserDialog onClose={close} />}
      {open?.kind === 'edit' && <EditUserDialog row={open.row} onClose={close} />}
      {open?.kind === 'reset' && <ResetSecretDialog row={open.row} onClose={close} />}
    </Card>
  );
}
