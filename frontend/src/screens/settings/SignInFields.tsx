import { useTranslation } from 'react-i18next';

import type { AuthKind } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { pinDigits } from '../../ui/pinDigits';

export interface SignInFieldsProps {
  kind: AuthKind;
  secret: string;
  /** Choosing a kind also empties the secret. */
  onChange: (kind: AuthKind, secret: string) => void;
}

const kinds: AuthKind[] = ['pin', 'password'];

/** How a user signs in: a PIN or a password, and the secret itself, typed once. */
export function SignInFields({ kind, secret, onChange }: SignInFieldsProps) {
  const { t } = useTranslation();
  const pin = kind === 'pin';
  return (
    <>
      <fieldset className="flex flex-col gap-2">
        <legend className="text-sm font-medium">{t('users.signIn')}</legend>
        <div className="flex gap-6">
          {kinds.map((k) => (
            <label key={k} className="flex items-center gap-2">
              <input type="radio" name="u-authKind" className="h-4 w-4" checked={kind === k} onChange={() => onChange(k, '')} />
              {t(k === 'pin' ? 'users.pin' : 'users.password')}
            </label>
          ))}
        </div>
      </fieldset>
      <Field id="u-secret" label={t(pin ? 'setup.pin' : 'setup.password')} hint={pin ? undefined : t('setup.passwordHint')}>
        <Input
          id="u-secret"
          type="password"
          autoComplete="new-password"
          inputMode={pin ? 'numeric' : undefined}
          maxLength={pin ? 4 : textLimits.password}
          value={secret}
          onChange={(e) => onChange(kind, pin ? pinDigits(e.target.value) : e.target.value.slice(0, textLimits.password))}
        />
      </Field>
    </>
  );
}
