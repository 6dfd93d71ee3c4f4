// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';

import type { UserPublic } from '../../bridge/bindings.gen';
import { preselectedUser, readLastUserId, writeLastUserId } from './lastUser';

const user = (id: number): UserPublic => ({ id, name: `U${id}`, username: `u${id}`, role: 'cashier', authKind: 'pin' });

afterEach(() => window.sessionStorage.clear());

describe('last user', () => {
  it.each<[string | null, number | null]>([
    [null, null],
    ['7', 7],
    ['7x', null],
    ['', null],
    ['-1', null],
  ])('a stored %j reads as %j', (stored, expected) => {
    if (stored !== null) window.sessionStorage.setItem('tdm.lastUserId', stored);
    expect(readLastUserId()).toBe(expected);
  });

  it('writes the id as decimal text', () => {
    writeLastUserId(12);
    expect(window.sessionStorage.getItem('tdm.lastUserId')).toBe('12');
  });

  it.each<[number[], number | null, number | null]>([
    [[1, 2, 3], 2, 2],
    [[1, 2, 3], 9, null],
    [[1, 2, 3], null, null],
    [[5], null, 5],
    [[5], 9, 5],
    [[], 1, null],
  ])('users %j with stored %j preselect %j', (ids, stored, expected) => {
    expect(preselectedUser(ids.map(user), stored)?.id ?? null).toBe(expected);
  });
});
