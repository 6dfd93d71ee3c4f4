// The invoice id a screen's address carries, shared by the counter and the invoice list.

/** The invoice id of the address's "edit" (or "job") parameter; anything but a whole number above 0 is none. */
export function addressId(text: string | null): number | null {
  if (text === null || !/^[0-9]+$/.test(text)) return null;
  const id = Number(text);
  return id > 0 && Number.isSafeInteger(id) ? id : null;
}
