import { useState, type ChangeEvent } from 'react';

/** The largest logo the shop profile stores. */
export const maxLogoBytes = 512 * 1024;

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/**
 * The file chosen in a `LogoField`: refused on the page when larger than the profile stores or
 * unreadable, else handed to `onPicked` as a data URL. `error` is the catalogue key of the last
 * refusal, cleared by the next choice.
 */
export function useLogoPicker(onPicked: (dataUrl: string) => void) {
  const [error, setError] = useState<string | null>(null);

  const choose = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    setError(null);
    if (!file) return;
    if (file.size > maxLogoBytes) {
      setError('errors.imageTooLarge');
      return;
    }
    try {
      onPicked(await readAsDataUrl(file));
    } catch {
      setError('errors.imageInvalid');
    }
  };

  return { error, choose };
}
