import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { StaffMember } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { formatDate } from '../../i18n/dates';
import { Button } from '../../ui/Button';
import { ListTab } from './ListTab';
import { StaffDialog } from './StaffDialog';

type Open = { member: StaffMember | null } | null;

/** The service men, sales persons, mechanics and washers named on invoices for commission. */
export function StaffTab() {
  const { t } = useTranslation();
  const staff = useQuery(queries.staff(true));
  const [open, setOpen] = useState<Open>(null);

  return (
    <ListTab
      title={t('staff.title')}
      hint={t('staff.hint')}
      add={{ label: t('staff.add'), onClick: () => setOpen({ member: null }) }}
      error={staff.isError ? staff.error : null}
      rows={staff.data ?? []}
      rowKey={(member) => member.id}
      inactive={(member) => !member.data.isActive}
      testId="staff-table"
      columns={[
        {
          header: t('staff.name'),
          className: 'font-medium',
          cell: (member) => <span dir="auto">{member.data.name}</span>,
        },
        { header: t('staff.role'), cell: (member) => t(`staff.roles.${member.data.role}`) },
        { header: t('staff.phone'), className: 'font-mono', cell: (member) => member.data.phone },
        { header: t('staff.user'), cell: (member) => <span dir="auto">{member.userName ?? '—'}</span> },
        {
          header: t('staff.joiningDate'),
          cell: (member) => (member.data.joiningDate ? formatDate(member.data.joiningDate) : ''),
        },
        {
          className: 'text-end',
          cell: (member) => (
            <Button variant="outline" size="sm" onClick={() => setOpen({ member })}>
              {t('common.edit')}
            </Button>
          ),
        },
      ]}
    >
      {open && <StaffDialog member={open.member} onClose={() => setOpen(null)} />}
    </ListTab>
  );
}
