import { ImagePlus } from 'lucide-react';
import type { ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Button } from './Button';
import { Field } from './Field';
import { fieldDescriptionId } from './fieldDescription';
import { filePickerClass, filePickerInputClass } from './filePickerClass';

export type LogoFieldProps = {
  id: string;
  /** The picture shown beside the button, as a data URL; null when there is none. */
  preview: string | null;
  error?: string;
  /** Marks the field as the one a refused save names. */
  invalid?: boolean;
  onChoose: (event: ChangeEvent<HTMLInputElement>) => void;
  onRemove: () => void;
};

/** The shop logo: a thumbnail, a file picker for PNG, JPEG or WebP, and a remove button. */
export function LogoField({ id, preview, error, invalid = false, onChoose, onRemove }: LogoFieldProps) {
  const { t } = useTranslation();
  const hint = t('setup.logoHint');
  return (
    <Field id={id} label={t('setup.logo')} hint={hint} error={error} className="md:col-span-2">
      <div className="flex items-center gap-3">
        {preview && <img src={preview} alt="" className="h-14 w-14 rounded-md border object-contain" data-testid="logo-thumb" />}
        <label className={filePickerClass(invalid || Boolean(error))}>
          <ImagePlus className="h-4 w-4" aria-hidden="true" />
          {t('setup.chooseLogo')}
          <input
            id={id}
            type="file"
            accept="image/png,image/jpeg,image/webp"
            className={filePickerInputClass}
            aria-invalid={invalid || error ? 'true' : undefined}
            aria-describedby={fieldDescriptionId(id, error, hint)}
            onChange={onChoose}
          />
        </label>
        {preview && (
          <Button variant="ghost" onClick={onRemove}>
            {t('setup.removeLogo')}
          </Button>
        )}
      </div>
    </Field>
  );
}
