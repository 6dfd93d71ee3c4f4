import { describe, expect, it } from 'vitest';

import { arrowFrom, backspaceInBox, replacePin, typeIntoBox } from './pinEditing';

describe('typeIntoBox', () => {
  // legend: value before, box (0-based), what the box now holds, value after, focused box
  it.each<[string, number, string, string, number]>([
    ['', 0, '1', '1', 1],
    ['123', 3, '4', '1234', 3],
    ['1234', 1, '9', '19', 2],
    ['12', 2, '345', '1234', 3],
    ['1', 1, '7x', '17', 2],
  ])('%j, box %d holds %j: %j, focus %d', (value, box, text, after, focus) => {
    expect(typeIntoBox(value, box, text)).toEqual({ value: after, focus });
  });

  it('ignores a box that holds only non-digits', () => {
    expect(typeIntoBox('12', 2, 'a')).toBeNull();
  });
});

describe('backspaceInBox', () => {
  it.each<[string, number, string, number]>([
    ['1234', 1, '134', 1],
    ['1234', 3, '123', 3],
    ['12', 2, '1', 1],
    ['1', 1, '', 0],
  ])('%j, box %d: %j, focus %d', (value, box, after, focus) => {
    expect(backspaceInBox(value, box)).toEqual({ value: after, focus });
  });

  it('does nothing in the empty first box', () => {
    expect(backspaceInBox('', 0)).toBeNull();
  });
});

describe('replacePin', () => {
  it.each([
    ['12-34', '1234', 3],
    ['987654', '9876', 3],
    ['5', '5', 1],
    ['abc', '', 0],
  ])('pasting %j gives %j, focus %d', (text, value, focus) => {
    expect(replacePin(text)).toEqual({ value, focus });
  });
});

describe('arrowFrom', () => {
  it.each<[string, number, 'left' | 'right', number]>([
    ['12', 0, 'left', 0],
    ['12', 2, 'left', 1],
    ['12', 1, 'right', 2],
    ['12', 2, 'right', 2],
    ['1234', 3, 'right', 3],
  ])('%j from box %d %s goes to %d', (value, box, direction, expected) => {
    expect(arrowFrom(value, box, direction)).toBe(expected);
  });
});
