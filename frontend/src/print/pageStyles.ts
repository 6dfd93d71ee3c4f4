// The paper sizes a printout can take, each as the one `@page` rule placed in the print root.
// Invoices use a4, a5, a6 or thermal80 (the stored invoice setting); the other three are chosen
// by the screens that print those documents.

export const pageStyles = {
  a4: '@page { size: A4 portrait; margin: 10mm; }',
  a4l: '@page { size: A4 landscape; margin: 8mm; }',
  a5: '@page { size: A5 portrait; margin: 8mm; }',
  a6: '@page { size: A6 portrait; margin: 5mm; }',
  thermal80: '@page { size: 80mm auto; margin: 2mm 3mm; }',
  sticker: '@page { size: 70mm 50mm; margin: 2mm; }',
  label: '@page { size: 50mm 30mm; margin: 1mm; }',
} as const;

export type PageSize = keyof typeof pageStyles;

/** The `@page` rule of a size; an unknown size gets none (the engine's default page). */
export function pageStyleOf(size: string): string {
  return Object.hasOwn(pageStyles, size) ? pageStyles[size as PageSize] : '';
}
