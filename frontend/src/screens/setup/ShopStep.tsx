import { useTranslation } from 'react-i18next';

import type { ShopProfile } from '../../bridge/bindings.gen';
import { shopProfileLimits } from '../../bridge/textLimits';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { LogoField } from '../../ui/LogoField';
import { useLogoPicker } from '../../ui/useLogoPicker';
import type { StepProps } from './stepProps';

type ShopField = Exclude<keyof ShopProfile, 'tagline' | 'footerText' | 'bankDetails'>;

const fields: { field: ShopField; label: string; wide?: boolean }[] = [
  { field: 'shopName', label: 'setup.shopName' },
  { field: 'ownerName', label: 'setup.ownerName' },
  { field: 'branchName', label: 'setup.branchName' },
  { field: 'city', label: 'setup.city' },
  { field: 'address', label: 'setup.address', wide: true },
  { field: 'phone', label: 'setup.phone' },
  { field: 'phone2', label: 'setup.phone2' },
  { field: 'email', label: 'setup.email', wide: true },
  { field: 'ntn', label: 'setup.ntn' },
  { field: 'gstNumber', label: 'setup.gstNumber' },
];

/** The shop's details and logo; the tax-number fields carry the chosen country's own words. */
export function ShopStep({ form, update, errors }: StepProps) {
  const { t } = useTranslation();
  const logo = useLogoPicker((logoDataUrl) => update({ logoDataUrl }));
  const setField = (field: ShopField, value: string) => update({ shop: { ...form.shop, [field]: value } });

  return (
    <div className="grid gap-4 md:grid-cols-2">
      {fields.map(({ field, label, wide }) => {
        const error = errors[field];
        return (
          <Field
            key={field}
            id={`setup-${field}`}
            label={t(label)}
            error={error ? t(error) : undefined}
            className={classNames(wide && 'md:col-span-2')}
          >
            <Input
              id={`setup-${field}`}
              type={field === 'email' ? 'email' : field.startsWith('phone') ? 'tel' : 'text'}
              dir="auto"
              maxLength={shopProfileLimits[field]}
              autoFocus={field === 'shopName'}
              value={form.shop[field]}
              aria-invalid={error ? 'true' : undefined}
              onChange={(e) => setField(field, e.target.value)}
            />
          </Field>
        );
      })}
      <LogoField
        id="setup-logo"
        preview={form.logoDataUrl}
        error={logo.error ? t(logo.error) : undefined}
        onChoose={(e) => void logo.choose(e)}
        onRemove={() => update({ logoDataUrl: null })}
      />
    </div>
  );
}
