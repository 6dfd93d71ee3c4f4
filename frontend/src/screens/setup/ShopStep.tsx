import { useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ShopProfile } from '../../bridge/bindings.gen';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { LogoField } from '../../ui/LogoField';
import type { StepProps } from './stepProps';

/** The largest logo the shop profile stores. */
export const maxLogoBytes = 512 * 1024;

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

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/** The shop's details and logo; the tax-number fields carry the chosen country's own words. */
export function ShopStep({ form, update, errors }: StepProps) {
  const { t } = useTranslation();
  const [logoError, setLogoError] = useState<string | null>(null);

  const setField = (field: ShopField, value: string) => update({ shop: { ...form.shop, [field]: value } });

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
      update({ logoDataUrl: await readAsDataUrl(file) });
    } catch {
      setLogoError('errors.imageInvalid');
    }
  };

  return (
    <div className="grid gap-4 md:grid-cols-2">
      {fields.map(({ field, label, wide }) => {
        const error = field === 'shopName' ? errors.shopName : undefined;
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
        error={logoError ? t(logoError) : undefined}
        onChoose={(e) => void chooseLogo(e)}
        onRemove={() => update({ logoDataUrl: null })}
      />
    </div>
  );
}
