import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { StaffMember } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { StaffDialog } from './StaffDialog';

type Open = { member: StaffMember | null } | null;

/** The service men, sales persons, mechanics and washers named on invoices for commission. */
export function StaffTab() {
  const { t } = useTranslation();
  const staff = useQuery({ queryKey: queryKeys.staff(true), queryFn: () => api.listStaff(true) });
  const [open, setOpen] = useState<Open>(null);

  return (
    <Card>
      <CardHeader className="flex-row items-start justify-between gap-4">
        <div className="flex flex-col gap-1.5">
          <CardTitle>{t('staff.title')}</CardTitle>
          <CardDescription>{t('staff.hint')}</CardDescription>
        </div>
        <Button onClick={() => setOpen({ member: null })}>{t('staff.add')}</Button>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        {staff.isError && <Alert variant="destructive">{errorText(t, staff.error)}</Alert>}
        <table className="w-full" data-testid="staff-table">
          <thead>
            <tr className="border-b text-sm text-muted-foreground">
              <th className="py-2 text-start font-medium">{t('staff.name')}</th>
              <th className="py-2 text-start font-medium">{t('staff.role')}</th>
              <th className="py-2 text-start font-medium">{t('staff.phone')}</th>
              <th className="py-2 text-start font-medium">{t('staff.user')}</th>
              <th className="py-2 text-start font-medium">{t('staff.joiningDate')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {(staff.data ?? []).map((member) => (
              <tr key={member.id} className={classNames('border-b', !member.data.isActive && 'text-muted-foreground')}>
                <td className="py-2 font-medium" dir="auto">
                  {member.data.name}
                </td>
                <td className="py-2">{t(`staff.roles.${member.data.role}`)}</td>
                <td className="py-2 font-mono">{member.data.phone}</td>
                <td className="py-2" dir="auto">
                  {member.userName ?? '—'}
                </td>
                <td className="py-2">{member.data.joiningDate ? formatDate(member.data.joiningDate) : ''}</td>
                <td className="py-2 text-end">
                  <Button variant="outline" size="sm" onClick={() => setOpen({ member })}>
                    {t('common.edit')}
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
      {open && <StaffDialog member={open.member} onClose={() => setOpen(null)} />}
    </Card>
  );
}
