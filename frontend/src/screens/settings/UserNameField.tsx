import { useTranslation } from 'react-i18next';

import { textLimits } from '../../bridge/textLimits';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';

/** The user's display name, the first field of the user dialogs. */
export function UserNameField({ value, onChange }: { value: string; onChange: (name: string) => void }) {
  const { t } = useTranslation();
  return (
    <Field id="u-name" label={t('users.name')}>
      <Input id="u-name" dir="auto" maxLength={textLimits.userName} autoFocus value={value} onChange={(e) => onChange(e.target.value)} />
    </Field>
  );
}
