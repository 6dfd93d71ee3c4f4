// The paper sizes a printout can take. Each sheet has one fixed `@page` rule, placed in the print
// root. The 80 mm roll has no fixed length: its rule is made per printout (see rollPage.ts).
// Invoices use a4, a5, a6 or thermal80 (the stored invoice setting); the other sizes are chosen by
// the screens that print those documents.
//
// Every size is written as width and height in millimetres: the engines do not know every paper
// name (Chromium drops "A6" and prints on its default US Letter), while both honour lengths.

interface Sheet {
  widthMm: number;
  heightMm: number;
  marginMm: number;
  /** Whether a printout may run onto more pages (see paginate.ts); a sticker or a label never does. */
  paged: boolean;
}

const sheets = {
  a4: { widthMm: 210, heightMm: 297, marginMm: 10, paged: true },
  a4l: { widthMm: 297, heightMm: 210, marginMm: 8, paged: true },
  a5: { widthMm: 148, heightMm: 210, marginMm: 8, paged: true },
  a6: { widthMm: 105, heightMm: 148, marginMm: 5, paged: true },
  sticker: { widthMm: 70, heightMm: 50, marginMm: 2, paged: false },
  label: { widthMm: 50, heightMm: 30, marginMm: 1, paged: false },
} as const satisfies Record<string, Sheet>;

export type PaperSize = keyof typeof sheets | 'thermal80';

const sheetOf = (size: string): Sheet | undefined => (Object.hasOwn(sheets, size) ? sheets[size as keyof typeof sheets] : undefined);

/** The `@page` rule of a sheet; the roll and an unknown size get none here. */
export function pageStyleOf(size: string): string {
  const sheet = sheetOf(size);
  return sheet ? `@page { size: ${sheet.widthMm}mm ${sheet.heightMm}mm; margin: ${sheet.marginMm}mm; }` : '';
}

/** The height between a sheet's margins in mm, for a sheet whose printouts may run onto more pages. */
export function pagedHeightMm(size: string): number | null {
  const sheet = sheetOf(size);
  return sheet?.paged ? sheet.heightMm - 2 * sheet.marginMm : null;
}
