import { useTranslation } from 'react-i18next';

import type { ImageChange, ShopProfile, ShopProfileView } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { shopProfileLimits } from '../../bridge/textLimits';
import { Alert } from '../../ui/Alert';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { LogoField } from '../../ui/LogoField';
import { useLogoPicker } from '../../ui/useLogoPicker';
import { digitsOnly, wholeNumber } from './digits';
import { refusedFields, type FieldsByRefusal } from './refusedFields';
import { SaveBar } from './SaveBar';
import { useSettingsRecord } from './useSettingsRecord';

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

const fieldsByRefusal: FieldsByRefusal = {
  'errors.shopNameRequired': ['sp-shopName'],
  'errors.idleLock': ['sp-idleLockMinutes'],
  'errors.imageTooLarge': ['sp-logo'],
  'errors.imageInvalid': ['sp-logo'],
};

/** The form's copy: the idle minutes as typed, and the logo as a change with its thumbnail. */
interface ShopProfileDraft {
  profile: ShopProfile;
  idleText: string;
  logo: ImageChange;
  preview: string | null;
}

const draftOf = (stored: ShopProfileView): ShopProfileDraft => ({
  profile: stored.profile,
  idleText: String(stored.idleLockMinutes),
  logo: { kind: 'keep' },
  preview: stored.logoDataUrl,
});

/** The shop's name, contacts and printed texts, its logo and the idle lock. */
export function ShopProfileTab() {
  const { t } = useTranslation();
  const record = useSettingsRecord({
    query: queries.shopProfile(),
    toDraft: draftOf,
    save: (d) => api.saveShopProfile({ profile: d.profile, logo: d.logo, idleLockMinutes: wholeNumber(d.idleText) }),
    // The header shows the shop's name and the idle lock runs on its minutes, both from the status record.
  });
  // The logo and the idle lock are not shop texts: changing them leaves the "Saved" note.
  const picker = useLogoPicker((dataUrl) => record.edit((d) => ({ ...d, logo: { kind: 'set', dataUrl }, preview: dataUrl }), true));

  if (record.loadError) return <Alert variant="destructive">{errorText(t, record.loadError)}</Alert>;
  const draft = record.draft;
  if (!draft) return null;

  const setField = (field: FormField, value: string) => record.edit((d) => ({ ...d, profile: { ...d.profile, [field]: value } }));
  const refused = refusedFields(record.saving.error, fieldsByRefusal);
  const marked = (id: string) => (refused.includes(id) ? 'true' : undefined);

  return (
    <Card>
      <CardHeader>
        <CardTitle>{t('settings.shopTitle')}</CardTitle>
      </CardHeader>
      <CardContent>
        <form onSubmit={record.submit} className="flex flex-col gap-4">
          <div className="grid gap-4 md:grid-cols-2">
            {fields.map(({ field, label, wide }) => (
              <Field key={field} id={`sp-${field}`} label={t(label)} className={classNames(wide && 'md:col-span-2')}>
                <Input
                  id={`sp-${field}`}
                  dir="auto"
                  maxLength={shopProfileLimits[field]}
                  aria-invalid={marked(`sp-${field}`)}
                  value={draft.profile[field]}
                  onChange={(e) => setField(field, e.target.value)}
                />
              </Field>
            ))}
            <LogoField
              id="sp-logo"
              preview={draft.preview}
              error={picker.error ? t(picker.error) : undefined}
              invalid={marked('sp-logo') !== undefined}
              onChoose={(e) => void picker.choose(e)}
              onRemove={() => record.edit((d) => ({ ...d, logo: { kind: 'remove' }, preview: null }), true)}
            />
            <Field id="sp-idleLockMinutes" label={t('settings.idleLock')}>
              <Input
                id="sp-idleLockMinutes"
                inputMode="numeric"
                aria-invalid={marked('sp-idleLockMinutes')}
                value={draft.idleText}
                onChange={(e) => record.edit((d) => ({ ...d, idleText: digitsOnly(e.target.value) }), true)}
              />
            </Field>
          </div>
          <SaveBar saving={record.saving} />
        </form>
      </CardContent>
    </Card>
  );
}
