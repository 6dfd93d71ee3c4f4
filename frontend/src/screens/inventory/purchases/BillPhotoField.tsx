import { Camera } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { Field } from '../../../ui/Field';
import { filePickerClass, filePickerInputClass } from '../../../ui/filePickerClass';
import { useLogoPicker } from '../../../ui/useLogoPicker';
import { billPhotoRefusal } from './billPhoto';

export interface BillPhotoFieldProps {
  chosen: boolean;
  onPicked: (dataUrl: string) => void;
}

/** The supplier's bill as a photo: PNG, JPEG or WebP of at most 512 KB, refused here before sending. */
export function BillPhotoField({ chosen, onPicked }: BillPhotoFieldProps) {
  const { t } = useTranslation();
  const { error, choose } = useLogoPicker(onPicked, billPhotoRefusal);

  return (
    <Field id="po-photo" label={t('purchases.billPhoto')} error={error ? t(error) : undefined}>
      <label className={filePickerClass(Boolean(error))}>
        <Camera className="h-4 w-4" aria-hidden="true" />
        {t(chosen ? 'purchases.photoChosen' : 'purchases.choosePhoto')}
        <input
          id="po-photo"
          type="file"
          accept="image/png,image/jpeg,image/webp"
          className={filePickerInputClass}
          aria-invalid={error ? 'true' : undefined}
          onChange={(e) => void choose(e)}
        />
      </label>
    </Field>
  );
}
