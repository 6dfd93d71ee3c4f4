// The last user who signed in in this window, kept in session storage so that the lock screen
// opens on that user's PIN boxes. It survives a reload of the page but not a restart.

import type { UserPublic } from '../../bridge/bindings.gen';

const lastUserKey = 'tdm.lastUserId';

/** The stored id, or null when there is none or it is not a whole number. */
export function readLastUserId(): number | null {
  try {
    const text = window.sessionStorage.getItem(lastUserKey);
    return text !== null && /^[0-9]+$/.test(text) ? Number(text) : null;
  } catch {
    return null;
  }
}

export function writeLastUserId(id: number): void {
  try {
    window.sessionStorage.setItem(lastUserKey, String(id));
  } catch {
    // a window without storage just starts on the tiles
  }
}

/** The stored user if still listed, else the only user, else nobody. */
export function preselectedUser(users: readonly UserPublic[], storedId: number | null): UserPublic | null {
  return users.find((u) => u.id === storedId) ?? (users.length === 1 ? users[0] : null);
}
