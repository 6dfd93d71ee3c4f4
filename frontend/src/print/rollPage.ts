// The 80 mm roll is cut after each printout, so its page is exactly as long as the printout. The
// engines take no "as long as the content" page length (they drop such a rule and fall back to a
// default sheet), so the print root is first laid out off screen as it will print, measured, and
// then given a page of that length.

/** The print size that goes on the roll. */
export const ROLL_SIZE = 'thermal80';

const MARGIN_Y_MM = 2;
// The side margins leave the printout's 280px (index.css) of the 80 mm roll: 2.958 mm.
const MARGIN_X_MM = Math.round(((80 - (280 * 25.4) / 96) / 2) * 1000) / 1000;

/** The length of roll paper a printout `printoutMm` long takes, margins included, in whole mm. */
export function rollLengthMm(printoutMm: number): number {
  return Math.ceil(printoutMm) + 2 * MARGIN_Y_MM;
}

/** The roll's `@page` rule for a page `lengthMm` long: one page holding the whole printout. */
export function rollPageStyle(lengthMm: number): string {
  return `@page { size: 80mm ${lengthMm}mm; margin: ${MARGIN_Y_MM}mm ${MARGIN_X_MM}mm; }`;
}

/** Millimetres of a length in CSS pixels (96 to the inch, on paper as on screen). */
export const pxToMm = (px: number): number => (px * 25.4) / 96;

/** CSS pixels of a length in millimetres. */
export const mmToPx = (mm: number): number => (mm * 96) / 25.4;
