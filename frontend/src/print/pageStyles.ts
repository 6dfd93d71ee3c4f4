// The paper sizes a printout can take. Each sheet has one fixed `@page` rule, placed in the print
// root. The 80 mm roll has no fixed length: its rule is made per printout (see rollPage.ts).
// Invoices use a4, a5, a6 or thermal80 (the stored invoice setting); the other sizes are chosen by
// the screens that print those documents.
//
// Every size is written as width and height in millimetres: the engines do not know every paper
// name (Chromium drops "A6" and prints on its default US Letter), while both honour lengths.

export const pageStyles = {
  a4: '@page { size: 210mm 297mm; margin: 10mm; }',
  a4l: '@page { size: 297mm 210mm; margin: 8mm; }',
  a5: '@page { size: 148mm 210mm; margin: 8mm; }',
  a6: '@page { size: 105mm 148mm; margin: 5mm; }',
  sticker: '@page { size: 70mm 50mm; margin: 2mm; }',
  label: '@page { size: 50mm 30mm; margin: 1mm; }',
} as const;

export type PageSize = keyof typeof pageStyles | 'thermal80';

/** The `@page` rule of a sheet; the roll and an unknown size get none here. */
export function pageStyleOf(size: string): string {
  return Object.hasOwn(pageStyles, size) ? pageStyles[size as keyof typeof pageStyles] : '';
}
