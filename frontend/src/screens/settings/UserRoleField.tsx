import { useTranslation } from 'react-i18next';

import type { Role } from '../../bridge/bindings.gen';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';
import { roleChoices } from './userChoices';

export function UserRoleField({ value, onChange }: { value: Role; onChange: (role: Role) => void }) {
  const { t } = useTranslation();
  return (
    <Field id="u-role" label={t('users.role')}>
      <NativeSelect id="u-role" value={value} onChange={(e) => onChange(e.target.value as Role)}>
        {roleChoices.map((r) => (
          <option key={r} value={r}>
            {t(`roles.${r}`)}
          </option>
        ))}
      </NativeSelect>
    </Field>
  );
}
