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

/** The catalogue key refusing a picture larger than the profile stores, else null. */
function logoRefusal(file: File): string | null {
  return file.size > maxLogoBytes ? 'errors.imageTooLarge' : null;
}

/**
 * The file chosen in a picture field: refused on the page when `refuse` names a reason (by
 * default, larger than the profile stores) or unreadable, else handed to `onPicked` as a data
 * URL. `error` is the catalogue key of the last refusal, cleared by the next choice.
 */
export function useLogoPicker(onPicked: (dataUrl: string) => void, refuse: (file: File) => string | null = logoRefusal) {
  const [error, setError] = useState<string | null>(null);

  const choose = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    setError(null);
    if (!file) return;
    const refusal = refuse(file);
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

  return { error, choose };
}
