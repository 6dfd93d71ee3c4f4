import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type ChangeEvent, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ImageChange, ShopProfile, ShopProfileView } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { LogoField } from '../../ui/LogoField';
import { maxLogoBytes } from '../setup/ShopStep';
import { digitsOnly, wholeNumber } from './digits';

type FormField = Exclude<keyof ShopProfile, 'email'>;

const fields: { field: FormField; label: string; wide?: boolean }[] = [
  { field: 'shopName', label: 'setup.shopName' },
  { field: 'ownerName', label: 'setup.ownerName' },
  { field: 'branchName', label: 'setup.branchName' },
  { field: 'city', label: 'setup.city' },
  { field: 'address', label: 'setup.address', wide: true },
  { field: 'phone', label: 'setup.phone' },
  { field: 'phone2', label: 'setup.phone2' },
  { field: 'ntn', label: 'setup.ntn' },
  { field: 'gstNumber', label: 'setup.gstNumber' },
  { field: 'tagline', label: 'settings.tagline', wide: true },
  { field: 'footerText', label: 'settings.footerText', wide: true },
  { field: 'bankDetails', label: 'settings.bankDetails', wide: true },
];

interface LogoState {
  change: ImageChange;
  preview: string | null;
}

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/** The shop's name, contacts and printed texts, its logo and the idle lock. */
export function ShopProfileTab() {
  const { t } = useTranslation();
  const loaded = useQuery({ queryKey: queryKeys.shopProfile, queryFn: () => api.shopProfile() });
  if (loaded.isError) return <Alert variant="destructive">{errorText(t, loaded.error)}</Alert>;
  if (!loaded.data) return null;
  return <ShopProfileForm stored={loaded.data} />;
}

function ShopProfileForm({ stored }: { stored: ShopProfileView }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [shownRecord, setShownRecord] = useState(stored);
  const [profile, setProfile] = useState(stored.profile);
  const [idleText, setIdleText] = useState(String(stored.idleLockMinutes));
  const [logo, setLogo] = useState<LogoState>({ change: { kind: 'keep' }, preview: stored.logoDataUrl });
  const [logoError, setLogoError] = useState<string | null>(null);

  const save = useMutation({
    mutationFn: () => api.saveShopProfile({ profile, logo: logo.change, idleLockMinutes: wholeNumber(idleText) }),
    onSuccess: (answer) => {
      queryClient.setQueryData(queryKeys.shopProfile, answer);
      void queryClient.invalidateQueries({ queryKey: queryKeys.appStatus });
    },
  });

  // The form follows the cached record: first load and every save refill it.
  if (shownRecord !== stored) {
    setShownRecord(stored);
    setProfile(stored.profile);
    setIdleText(String(stored.idleLockMinutes));
    setLogo({ change: { kind: 'keep' }, preview: stored.logoDataUrl });
  }

  const setField = (field: FormField, value: string) => {
    setProfile((p) => ({ ...p, [field]: value }));
    save.reset();
  };

  const chooseLogo = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    setLogoError(null);
    if (!file) return;
    if (file.size > maxLogoBytes) {
      setLogoError('errors.imageTooLarge');
      return;
    }
    try {
      const dataUrl = await readAsDataUrl(file);
      setLogo({ change: { kind: 'set', dataUrl }, preview: dataUrl });
    } catch {
      setLogoError('errors.imageInvalid');
    }
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!save.isPending) save.mutate();
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>{t('settings.shopTitle')}</CardTitle>
      </CardHeader>
      <CardContent>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <div className="grid gap-4 md:grid-cols-2">
            {fields.map(({ field, label, wide }) => (
              <Field key={field} id={`sp-${field}`} label={t(label)} className={classNames(wide && 'md:col-span-2')}>
                <Input id={`sp-${field}`} dir="auto" value={profile[field]} onChange={(e) => setField(field, e.target.value)} />
              </Field>
            ))}
            <LogoField
              id="sp-logo"
              preview={logo.preview}
              error={logoError ? t(logoError) : undefined}
              onChoose={(e) => void chooseLogo(e)}
              onRemove={() => setLogo({ change: { kind: 'remove' }, preview: null })}
            />
            <Field id="sp-idleLockMinutes" label={t('settings.idleLock')}>
              <Input
                id="sp-idleLockMinutes"
                inputMode="numeric"
                value={idleText}
                onChange={(e) => setIdleText(digitsOnly(e.target.value))}
              />
            </Field>
          </div>
          <div className="flex items-center gap-3">
            <Button type="submit" disabled={save.isPending}>
              {t('common.save')}
            </Button>
            {save.isSuccess && <span className="text-muted-foreground">{t('common.saved')}</span>}
          </div>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
        </form>
      </CardContent>
    </Card>
  );
}
