import { useTranslation } from 'react-i18next';

import type { AuthKind } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { pinDigits } from '../../ui/pinDigits';
import type { StepProps } from './stepProps';

const kinds: AuthKind[] = ['pin', 'password'];

/** The owner's account: name, username and a PIN or password typed twice. */
export function AdminStep({ form, update, errors }: StepProps) {
  const { t } = useTranslation();
  const pin = form.authKind === 'pin';
  const keep = (text: string) => (pin ? pinDigits(text) : text.slice(0, textLimits.password));
  const secretInput = {
    type: 'password',
    autoComplete: 'new-password',
    inputMode: pin ? 'numeric' : undefined,
    maxLength: pin ? 4 : textLimits.password,
  } as const;
  const error = (field: keyof typeof errors) => (errors[field] ? t(errors[field]) : undefined);

  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Field id="setup-adminName" label={t('setup.adminName')} error={error('adminName')}>
        <Input
          id="setup-adminName"
          dir="auto"
          maxLength={textLimits.userName}
          autoFocus
          value={form.adminName}
          aria-invalid={errors.adminName ? 'true' : undefined}
          onChange={(e) => update({ adminName: e.target.value })}
        />
      </Field>
      <Field id="setup-adminUsername" label={t('setup.adminUsername')} hint={t('setup.usernameHint')} error={error('adminUsername')}>
        <Input
          id="setup-adminUsername"
          maxLength={textLimits.username}
          autoCapitalize="none"
          autoCorrect="off"
          value={form.adminUsername}
          aria-invalid={errors.adminUsername ? 'true' : undefined}
          onChange={(e) => update({ adminUsername: e.target.value })}
        />
      </Field>
      <fieldset className="flex flex-col gap-2 md:col-span-2">
        <legend className="text-sm font-medium">{t('setup.signInWith')}</legend>
        <div className="flex gap-6">
          {kinds.map((kind) => (
            <label key={kind} className="flex items-center gap-2">
              <input
                type="radio"
                name="setup-authKind"
                className="h-4 w-4"
                checked={form.authKind === kind}
                onChange={() => update({ authKind: kind, secret: '', secretConfirm: '' })}
              />
              {t(kind === 'pin' ? 'users.pin' : 'users.password')}
            </label>
          ))}
        </div>
      </fieldset>
      <Field
        id="setup-secret"
        label={t(pin ? 'setup.pin' : 'setup.password')}
        hint={pin ? undefined : t('setup.passwordHint')}
        error={error('secret')}
      >
        <Input
          id="setup-secret"
          {...secretInput}
          value={form.secret}
          aria-invalid={errors.secret ? 'true' : undefined}
          onChange={(e) => update({ secret: keep(e.target.value) })}
        />
      </Field>
      <Field id="setup-secretConfirm" label={t(pin ? 'setup.pinConfirm' : 'setup.passwordConfirm')} error={error('secretConfirm')}>
        <Input
          id="setup-secretConfirm"
          {...secretInput}
          value={form.secretConfirm}
          aria-invalid={errors.secretConfirm ? 'true' : undefined}
          onChange={(e) => update({ secretConfirm: keep(e.target.value) })}
        />
      </Field>
    </div>
  );
}
