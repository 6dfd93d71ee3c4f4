import { ImagePlus } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { Button, buttonVariants } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { useLogoPicker } from '../../ui/useLogoPicker';

export interface ProductPictureFieldProps {
  /** The picture shown, as a data URL; null when there is none. */
  preview: string | null;
  onPicked: (dataUrl: string) => void;
  onRemove: () => void;
}

/** The product's picture: a thumbnail, a PNG, JPEG or WebP file of at most 512 KB, and a remove button. */
export function ProductPictureField({ preview, onPicked, onRemove }: ProductPictureFieldProps) {
  const { t } = useTranslation();
  const picker = useLogoPicker(onPicked);
  const error = picker.error ? t(picker.error) : undefined;
  return (
    <Field id="product-image" label={t('products.image')} error={error}>
      <div className="flex items-center gap-3">
        {preview && <img src={preview} alt="" className="h-14 w-14 rounded-md border object-contain" data-testid="product-image-preview" />}
        <label className={classNames(buttonVariants({ variant: 'outline' }), 'relative cursor-pointer', error && 'border-destructive')}>
          <ImagePlus className="h-4 w-4" aria-hidden="true" />
          {t('products.chooseImage')}
          <input
            id="product-image"
            type="file"
            accept="image/png,image/jpeg,image/webp"
            className="sr-only"
            aria-invalid={error ? 'true' : undefined}
            onChange={(e) => void picker.choose(e)}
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
