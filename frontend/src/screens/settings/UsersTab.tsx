import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { UserAdminRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDateTime } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { AddUserDialog } from './AddUserDialog';
import { EditUserDialog } from './EditUserDialog';
import { ListTab } from './ListTab';
import { ResetSecretDialog } from './ResetSecretDialog';

type Open = { kind: 'add' } | { kind: 'edit'; row: UserAdminRow } | { kind: 'reset'; row: UserAdminRow } | null;

/** The people who sign in: who they are, how they sign in, and when they last did. */
export function UsersTab() {
  const { t } = useTranslation();
  const users = useQuery(queries.users());
  const [open, setOpen] = useState<Open>(null);
  const close = () => setOpen(null);

  if (users.isError) return <Alert variant="destructive">{errorText(t, users.error)}</Alert>;
  // A lock is shown as it stood when the list was read: every change to a user reads it again.
  const readAt = users.dataUpdatedAt;

  return (
    <ListTab
      title={t('users.title')}
      add={{ label: t('users.add'), onClick: () => setOpen({ kind: 'add' }) }}
      rows={users.data ?? []}
      rowKey={(row) => row.id}
      inactive={(row) => !row.isActive}
      testId="users-table"
      columns={[
        {
          header: t('users.name'),
          cell: (row) => (
            <>
              <span dir="auto" className="font-medium">
                {row.name}
              </span>
              {!row.isActive && ` (${t('users.inactive')})`}
              {row.lockedUntil && Date.parse(row.lockedUntil) > readAt && (
                <span className="ms-2 text-sm text-warning">{t('users.locked', { time: formatDateTime(row.lockedUntil) })}</span>
              )}
            </>
          ),
        },
        { header: t('users.username'), className: 'font-mono', cell: (row) => row.username },
        { header: t('users.role'), cell: (row) => t(`roles.${row.role}`) },
        { header: t('users.signIn'), cell: (row) => t(row.authKind === 'pin' ? 'users.pin' : 'users.password') },
        { header: t('users.lastLogin'), cell: (row) => (row.lastLoginAt ? formatDateTime(row.lastLoginAt) : '—') },
        {
          className: 'text-end',
          cell: (row) => (
            <div className="flex justify-end gap-2">
              <Button variant="outline" size="sm" onClick={() => setOpen({ kind: 'edit', row })}>
                {t('common.edit')}
              </Button>
              <Button variant="outline" size="sm" onClick={() => setOpen({ kind: 'reset', row })}>
                {t('users.resetSecret')}
              </Button>
            </div>
          ),
        },
      ]}
    >
      {open?.kind === 'add' && <AddUserDialog onClose={close} />}
      {open?.kind === 'edit' && <EditUserDialog row={open.row} onClose={close} />}
      {open?.kind === 'reset' && <ResetSecretDialog row={open.row} onClose={close} />}
    </ListTab>
  );
}
