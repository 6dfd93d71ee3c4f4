// Small texts about the signed-in user that the layout shows.

export const fontScaleMin = 80;
export const fontScaleMax = 150;

/** A text size the shell accepts: whole percent between 80 and 150. */
export function clampFontScale(pct: number): number {
  if (!Number.isFinite(pct)) return 100;
  return Math.min(fontScaleMax, Math.max(fontScaleMin, Math.round(pct)));
}

/** The upper-cased first characters of the first two words of a name. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter((w) => w !== '')
    .slice(0, 2)
    .map((w) => Array.from(w)[0].toUpperCase())
    .join('');
}
