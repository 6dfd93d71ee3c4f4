/** The largest bill photo a purchase stores, as for a product picture. */
export const maxBillPhotoBytes = 524_288;

const accepted = ['image/png', 'image/jpeg', 'image/webp'];

/** The catalogue key refusing the file, or null when it may be sent. */
export function billPhotoRefusal(file: Pick<File, 'type' | 'size'>): string | null {
  if (!accepted.includes(file.type)) return 'errors.imageInvalid';
  if (file.size > maxBillPhotoBytes) return 'errors.imageTooLarge';
  return null;
}
