import { Camera } from 'lucide-react';
import { useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { buttonVariants } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { billPhotoRefusal, readAsDataUrl } from './billPhoto';

export interface BillPhotoFieldProps {
  chosen: boolean;
  onPicked: (dataUrl: string) => void;
}

/** The supplier's bill as a photo: PNG, JPEG or WebP of at most 512 KB, refused here before sending. */
export function BillPhotoField({ chosen, onPicked }: BillPhotoFieldProps) {
  const { t } = useTranslation();
  const [error, setError] = useState<string | null>(null);

  const choose = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    setError(null);
    if (!file) return;
    const refusal = billPhotoRefusal(file);
    if (refusal) {
      setError(refusal);
      return;
    }
    try {
      onPicked(await readAsDataUrl(file));
    } catch {
      setError('errors.imageInvalid');
    }
  };

  return (
    <Field id="po-photo" label={t('purchases.billPhoto')} error={error ? t(error) : undefined}>
      <label className={classNames(buttonVariants({ variant: 'outline' }), 'relative cursor-pointer', error && 'border-destructive')}>
        <Camera className="h-4 w-4" aria-hidden="true" />
        {t(chosen ? 'purchases.photoChosen' : 'purchases.choosePhoto')}
        <input
          id="po-photo"
          type="file"
          accept="image/png,image/jpeg,image/webp"
          className="sr-only"
          aria-invalid={error ? 'true' : undefined}
          onChange={(e) => void choose(e)}
        />
      </label>
    </Field>
  );
}
