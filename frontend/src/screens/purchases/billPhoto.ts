/** The largest bill photo a purchase stores, as for a product picture. */
export const maxBillPhotoBytes = 524_288;

const accepted = ['image/png', 'image/jpeg', 'image/webp'];

/** The catalogue key refusing the file, or null when it may be sent. */
export function billPhotoRefusal(file: Pick<File, 'type' | 'size'>): string | null {
  if (!accepted.includes(file.type)) return 'errors.imageInvalid';
  if (file.size > maxBillPhotoBytes) return 'errors.imageTooLarge';
  return null;
}

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}
