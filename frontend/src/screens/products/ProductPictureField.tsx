import { ImagePlus } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { Button } from '../../ui/Button';
import { Field } from '../../ui/Field';
import { fieldDescriptionId } from '../../ui/fieldDescription';
import { useLogoPicker } from '../../ui/useLogoPicker';

export interface ProductPictureFieldProps {
  /** The picture shown, as a data URL; null when there is none. */
  preview: string | null;
  onPicked: (dataUrl: string) => void;
  onRemove: () => void;
}

/**
 * The product's picture: a thumbnail, a PNG, JPEG or WebP file of at most 512 KB, and a remove
 * button. The choose button is the control the keyboard reaches (with its focus ring); the file
 * box behind it is never shown.
 */
export function ProductPictureField({ preview, onPicked, onRemove }: ProductPictureFieldProps) {
  const { t } = useTranslation();
  const picker = useLogoPicker(onPicked);
  const fileBox = useRef<HTMLInputElement>(null);
  const error = picker.error ? t(picker.error) : undefined;
  return (
    <Field id="product-image" label={t('products.image')} error={error}>
      <div className="flex items-center gap-3">
        {preview && <img src={preview} alt="" className="h-14 w-14 rounded-md border object-contain" data-testid="product-image-preview" />}
        <Button
          variant="outline"
          className={error ? 'border-destructive' : undefined}
          aria-describedby={fieldDescriptionId('product-image', error, undefined)}
          onClick={() => fileBox.current?.click()}
        >
          <ImagePlus className="h-4 w-4" aria-hidden="true" />
          {t('products.chooseImage')}
        </Button>
        <input
          ref={fileBox}
          id="product-image"
          type="file"
          accept="image/png,image/jpeg,image/webp"
          className="hidden"
          tabIndex={-1}
          onChange={(e) => void picker.choose(e)}
        />
        {preview && (
          <Button variant="ghost" onClick={onRemove}>
            {t('setup.removeLogo')}
          </Button>
        )}
      </div>
    </Field>
  );
}
