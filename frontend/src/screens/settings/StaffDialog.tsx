import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { StaffData, StaffMember, StaffRole } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { textLimits } from '../../bridge/textLimits';
import { CheckRow } from '../../ui/CheckRow';
import { DateField } from '../../ui/DateField';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { SubmitRow } from '../../ui/SubmitRow';
import { staffRoles } from './userChoices';

const newMember: StaffData = {
  name: '',
  role: 'service_man',
  phone: '',
  cnic: '',
  userId: null,
  joiningDate: null,
  isActive: true,
};

/** Adds or edits one staff member, who may be linked to a user who signs in. */
export function StaffDialog({ member, onClose }: { member: StaffMember | null; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const users = useQuery(queries.users());
  const [data, setData] = useState<StaffData>(member?.data ?? newMember);
  const set = <K extends keyof StaffData>(field: K, value: StaffData[K]) => setData((d) => ({ ...d, [field]: value }));

  const save = useMutation({
    mutationFn: (input: StaffData) => api.saveStaff(member?.id ?? null, input),
    onSuccess: (rows) => {
      queryClient.setQueryData(queryKeys.staff(true), rows);
      onClose();
    },
  });

  const ready = data.name.trim() !== '' && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) save.mutate(data);
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>{t(member ? 'staff.edit' : 'staff.add')}</DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <Field id="st-name" label={t('staff.name')}>
            <Input
              id="st-name"
              dir="auto"
              maxLength={textLimits.staffName}
              autoFocus
              value={data.name}
              onChange={(e) => set('name', e.target.value)}
            />
          </Field>
          <div className="grid gap-4 md:grid-cols-2">
            <Field id="st-role" label={t('staff.role')}>
              <NativeSelect id="st-role" value={data.role} onChange={(e) => set('role', e.target.value as StaffRole)}>
                {staffRoles.map((r) => (
                  <option key={r} value={r}>
                    {t(`staff.roles.${r}`)}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="st-user" label={t('staff.user')}>
              <NativeSelect
                id="st-user"
                value={data.userId === null ? '' : String(data.userId)}
                onChange={(e) => set('userId', e.target.value === '' ? null : Number(e.target.value))}
              >
                <option value="">{t('staff.noUser')}</option>
                {[...(users.data ?? [])]
                  .sort((a, b) => a.name.localeCompare(b.name))
                  .map((u) => (
                    <option key={u.id} value={String(u.id)}>
                      {u.name}
                    </option>
                  ))}
              </NativeSelect>
            </Field>
            <Field id="st-phone" label={t('staff.phone')}>
              <Input id="st-phone" type="tel" maxLength={textLimits.staffPhone} value={data.phone} onChange={(e) => set('phone', e.target.value)} />
            </Field>
            <Field id="st-cnic" label={t('staff.cnic')}>
              <Input id="st-cnic" maxLength={textLimits.staffIdNumber} value={data.cnic} onChange={(e) => set('cnic', e.target.value)} />
            </Field>
            <Field id="st-joiningDate" label={t('staff.joiningDate')}>
              <DateField id="st-joiningDate" value={data.joiningDate ?? ''} onChange={(iso) => set('joiningDate', iso === '' ? null : iso)} />
            </Field>
          </div>
          <CheckRow id="st-active" label={t('common.active')} checked={data.isActive} onChange={(on) => set('isActive', on)} />
          <SubmitRow error={save.error} disabled={!ready}>
            {t('common.save')}
          </SubmitRow>
        </form>
      </DialogContent>
    </Dialog>
  );
}
