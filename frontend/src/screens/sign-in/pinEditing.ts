// How the four PIN boxes edit their value: a text of at most four ASCII digits, which box has the
// focus afterwards, and what each key does. The component only wires these to its inputs.

import { pinDigits } from '../../ui/pinDigits';

export interface PinEdit {
  value: string;
  /** The box (0 to 3) that gets the focus. */
  focus: number;
}

/** The box that takes the next digit: the first empty one, or the last when all are full. */
export function firstEmptyBox(value: string): number {
  return Math.min(value.length, 3);
}

/** A whole new value (set or pasted): its digits, at most four. */
export function replacePin(text: string): PinEdit {
  const value = pinDigits(text);
  return { value, focus: firstEmptyBox(value) };
}

/**
 * Box `box` now holds `boxText`: its digits follow the digits before the box, and whatever stood
 * after it is dropped. Null when nothing but non-digits was typed.
 */
export function typeIntoBox(value: string, box: number, boxText: string): PinEdit | null {
  const digits = boxText.replace(/[^0-9]/g, '');
  if (digits === '') return null;
  return replacePin(value.slice(0, box) + digits);
}

/** Backspace: removes the box's own digit, or, in an empty box, the one before it. */
export function backspaceInBox(value: string, box: number): PinEdit | null {
  if (box < value.length) return { value: value.slice(0, box) + value.slice(box + 1), focus: box };
  if (box === 0) return null;
  return { value: value.slice(0, box - 1) + value.slice(box), focus: box - 1 };
}

/** Arrow keys: one box left or right, never past the first empty box. */
export function arrowFrom(value: string, box: number, direction: 'left' | 'right'): number {
  if (direction === 'left') return Math.max(0, box - 1);
  return Math.min(box + 1, firstEmptyBox(value));
}
