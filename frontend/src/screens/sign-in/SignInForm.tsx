import { useMutation, useQueryClient } from '@tanstack/react-query';
import { Lock } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { UserPublic } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { writeLastUserId } from './lastUser';
import { PinBoxes, type PinBoxesHandle } from './PinBoxes';
import { RecoverAdminDialog } from './RecoverAdminDialog';

export interface SignInFormProps {
  user: UserPublic;
  /** Back to the user tiles; absent when only one user is listed. */
  onSwitchUser?: () => void;
}

/**
 * The PIN boxes or password field of the selected user. A PIN signs in as its fourth digit lands;
 * a refusal empties the entry, marks it red and puts the focus back. The page counts nothing:
 * the native side locks the user after five wrong entries. An admin's "Forgot" link opens the
 * recovery dialog, which hands the focus back to the entry when it closes.
 */
export function SignInForm({ user, onSwitchUser }: SignInFormProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [secret, setSecret] = useState('');
  const [recovering, setRecovering] = useState(false);
  const pinBoxes = useRef<PinBoxesHandle>(null);
  const passwordField = useRef<HTMLInputElement>(null);
  const sending = useRef(false);
  const pin = user.authKind === 'pin';

  // The form lives for one user (its key), so this is the same function for the form's life.
  const focusEntry = useCallback(() => (pin ? pinBoxes.current?.focus() : passwordField.current?.focus()), [pin]);

  const signIn = useMutation({
    mutationFn: (entry: string) => api.login(user.id, entry),
    onSuccess: async (signedIn) => {
      writeLastUserId(signedIn.id);
      await queryClient.invalidateQueries({ queryKey: queryKeys.appStatus });
    },
    onError: () => setSecret(''),
    onSettled: () => {
      sending.current = false;
    },
  });

  // The entry takes the focus when this user's form appears, and again after each refusal, once
  // the boxes are enabled again.
  useEffect(focusEntry, [focusEntry]);
  useEffect(() => {
    if (signIn.isError) focusEntry();
  }, [signIn.isError, signIn.submittedAt, focusEntry]);

  const busy = signIn.isPending || signIn.isSuccess;
  const complete = pin ? secret.length === 4 : secret !== '';

  const send = (entry: string) => {
    if (sending.current || busy) return;
    sending.current = true;
    signIn.mutate(entry);
  };

  const change = (value: string) => {
    if (signIn.isError) signIn.reset();
    setSecret(value);
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (complete) send(secret);
  };

  return (
    <>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <Lock className="h-6 w-6 shrink-0" aria-hidden="true" />
          <span dir="auto">{t(pin ? 'login.enterPin' : 'login.enterPassword', { name: user.name })}</span>
        </CardTitle>
      </CardHeader>
      <CardContent>
        <form noValidate onSubmit={submit} className="flex flex-col gap-4">
          {pin ? (
            <div className="flex flex-col gap-2">
              <PinBoxes
                ref={pinBoxes}
                label={t('login.pin')}
                value={secret}
                onChange={change}
                onComplete={send}
                invalid={signIn.isError}
                disabled={busy}
              />
              <p className="text-center text-sm text-muted-foreground">{t('login.pinHint')}</p>
            </div>
          ) : (
            <Field id="sign-in-password" label={t('login.password')}>
              <Input
                ref={passwordField}
                id="sign-in-password"
                type="password"
                autoComplete="current-password"
                className="h-12 text-lg"
                value={secret}
                aria-invalid={signIn.isError ? 'true' : undefined}
                disabled={busy}
                onChange={(e) => change(e.target.value)}
              />
            </Field>
          )}
          {signIn.isError && <Alert variant="destructive">{errorText(t, signIn.error)}</Alert>}
          <Button type="submit" size="lg" disabled={busy || !complete}>
            {t('login.signIn')}
          </Button>
          <div className="flex items-center justify-between gap-2">
            {onSwitchUser ? (
              <Button variant="link" className="px-0" onClick={onSwitchUser}>
                {t('login.switchUser')}
              </Button>
            ) : (
              <span />
            )}
            {user.role === 'admin' && (
              <Button variant="link" className="px-0" onClick={() => setRecovering(true)}>
                {t('login.forgot')}
              </Button>
            )}
          </div>
        </form>
      </CardContent>
      <RecoverAdminDialog
        open={recovering}
        onOpenChange={setRecovering}
        onCloseAutoFocus={(e) => {
          // Back to the entry, not to the link: the next thing typed is the PIN.
          e.preventDefault();
          focusEntry();
        }}
      />
    </>
  );
}
