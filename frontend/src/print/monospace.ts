// The typeface of codes and serial numbers on paper, named: given only as the generic family, the
// window's engine draws it at 13/16 of the size asked for (its old default of 13px against 16px),
// so a list of serial numbers ran narrower there and its rows shorter than the browser's.
export const MONOSPACE = "'DejaVu Sans Mono', monospace";
