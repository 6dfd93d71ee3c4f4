import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { DiscountLimitKind, Permissions, Role, UserAdminRow, UserUpdateInput } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { CheckRow } from '../../ui/CheckRow';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { SubmitRow } from '../../ui/SubmitRow';
import { limitText, limitValue } from './discountLimit';
import { permissionFlags, type PermissionFlag } from './userChoices';
import { UserNameField } from './UserNameField';
import { UserRoleField } from './UserRoleField';
import { useSaveUsers } from './useSaveUsers';

const limitKinds: { kind: DiscountLimitKind; label: string }[] = [
  { kind: 'none', label: 'users.noLimit' },
  { kind: 'amount', label: 'users.amount' },
  { kind: 'percent', label: 'users.percent' },
];

type Flags = Record<PermissionFlag, boolean>;

function flagsOf(p: Permissions): Flags {
  return Object.fromEntries(permissionFlags.map((f) => [f, p[f] === true])) as Flags;
}

/**
 * A user's name, role, active flag, permissions and discount limit. Changing the role keeps the
 * flags as they are: the owner decides each one.
 */
export function EditUserDialog({ row, onClose }: { row: UserAdminRow; onClose: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(row.name);
  const [role, setRole] = useState<Role>(row.role);
  const [isActive, setIsActive] = useState(row.isActive);
  const [flags, setFlags] = useState(() => flagsOf(row.permissions));
  const [kind, setKind] = useState<DiscountLimitKind>(row.permissions.maxDiscountKind);
  const [text, setText] = useState(() => limitText(row.permissions.maxDiscountKind, row.permissions.maxDiscountValue));

  const value = limitValue(kind, text);
  const update = useSaveUsers((input: UserUpdateInput) => api.updateUser(input), onClose);

  const ready = value !== null && !update.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) update.mutate({ id: row.id, name, role, isActive, permissions: { ...flags, maxDiscountKind: kind, maxDiscountValue: value } });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>
            {t('common.edit')}: {row.username}
          </DialogTitle>
        </DialogHeader>
        {/* The padding keeps the focus rings of the edge fields inside the scrolling area. */}
        <form onSubmit={submit} className="-m-1 flex max-h-[75vh] flex-col gap-4 overflow-y-auto p-1">
          <div className="grid gap-4 md:grid-cols-2">
            <UserNameField value={name} onChange={setName} />
            <UserRoleField value={role} onChange={setRole} />
          </div>
          <CheckRow id="u-active" label={t('users.active')} checked={isActive} onChange={setIsActive} />
          <fieldset className="flex flex-col gap-3 rounded-md border p-3">
            <legend className="px-1 text-sm font-medium">{t('users.permissions')}</legend>
            {role === 'admin' ? (
              <p className="text-muted-foreground">{t('users.adminAll')}</p>
            ) : (
              <>
                <div className="grid gap-2 md:grid-cols-2">
                  {permissionFlags.map((flag) => (
                    <CheckRow
                      key={flag}
                      id={`u-perm-${flag}`}
                      label={t(`users.perms.${flag}`)}
                      checked={flags[flag]}
                      onChange={(on) => setFlags((f) => ({ ...f, [flag]: on }))}
                    />
                  ))}
                </div>
                <div className="grid gap-4 md:grid-cols-2">
                  <Field id="u-limitKind" label={t('users.maxDiscount')}>
                    <NativeSelect
                      id="u-limitKind"
                      value={kind}
                      onChange={(e) => {
                        setKind(e.target.value as DiscountLimitKind);
                        setText('');
                      }}
                    >
                      {limitKinds.map((k) => (
                        <option key={k.kind} value={k.kind}>
                          {t(k.label)}
                        </option>
                      ))}
                    </NativeSelect>
                  </Field>
                  {kind !== 'none' && (
                    <Field
                      id="u-limit"
                      label={t(limitKinds.find((k) => k.kind === kind)!.label)}
                      error={value === null ? t('errors.discountLimit') : undefined}
                    >
                      <Input
                        id="u-limit"
                        inputMode="decimal"
                        value={text}
                        aria-invalid={value === null ? 'true' : undefined}
                        onChange={(e) => setText(e.target.value)}
                      />
                    </Field>
                  )}
                </div>
              </>
            )}
          </fieldset>
          <SubmitRow error={update.error} disabled={!ready}>
            {t('common.save')}
          </SubmitRow>
        </form>
      </DialogContent>
    </Dialog>
  );
}
