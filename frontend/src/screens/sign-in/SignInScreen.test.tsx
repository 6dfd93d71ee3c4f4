// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { AppStatus } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user } from '../../testing/fakeBridge';
import { SignInScreen } from './SignInScreen';

const owner = user(1, 'Imran Khan', 'admin');
const cashier = user(2, 'Sara Bibi', 'cashier');
const manager = user(3, 'Bilal Ahmed', 'manager', 'password');

const box = (n: number) => screen.getByTestId(`pin-box-${n}`) as HTMLInputElement;
const boxes = () => [1, 2, 3, 4].map((n) => box(n).value).join('');
const type = (n: number, text: string) => fireEvent.change(box(n), { target: { value: text } });

function show(status: AppStatus, lockedAfterIdle = false) {
  return renderWithCache(<SignInScreen status={status} lockedAfterIdle={lockedAfterIdle} />);
}

beforeEach(() => window.sessionStorage.clear());
afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

describe('choosing the user', () => {
  it('preselects the only user and focuses the first PIN box', () => {
    installBridge({});
    show(statusRecord({ users: [owner] }));
    expect(screen.getByText('Enter PIN for Imran Khan')).toBeTruthy();
    expect(document.activeElement).toBe(box(1));
    expect(screen.queryByText('Change user')).toBeNull();
    expect(screen.getByText('Forgot PIN or password?')).toBeTruthy();
  });

  it('shows the tiles with the first focused when several users and no stored id', () => {
    installBridge({});
    show(statusRecord({ users: [owner, manager, cashier] }));
    const tiles = screen.getAllByTestId('user-tile');
    expect(tiles.map((t) => t.textContent)).toEqual(['Imran KhanOwner (admin)', 'Bilal AhmedManager', 'Sara BibiCashier']);
    expect(document.activeElement).toBe(tiles[0]);
  });

  it('ignores a stored id of a user no longer listed, and takes one that is', () => {
    installBridge({});
    window.sessionStorage.setItem('tdm.lastUserId', '9');
    show(statusRecord({ users: [owner, cashier] }));
    expect(screen.getByText('Who is at the counter?')).toBeTruthy();
    cleanup();
    window.sessionStorage.setItem('tdm.lastUserId', '2');
    show(statusRecord({ users: [owner, cashier] }));
    expect(screen.getByText('Enter PIN for Sara Bibi')).toBeTruthy();
    expect(screen.queryByText('Forgot PIN or password?')).toBeNull();
    fireEvent.click(screen.getByText('Change user'));
    expect(screen.getByText('Who is at the counter?')).toBeTruthy();
  });

  it.each([
    [1, 'Locked after 1 minute without activity. Sign in to continue.'],
    [5, 'Locked after 5 minutes without activity. Sign in to continue.'],
  ])('says why the screen is locked after an idle lock of %i minutes', (idleLockMinutes, text) => {
    installBridge({});
    show(statusRecord({ idleLockMinutes }), true);
    expect(screen.getByRole('alert').textContent).toBe(text);
  });

  it('puts the focus back in the PIN boxes when "Forgot PIN" closes, so typed digits land there', async () => {
    installBridge({});
    show(statusRecord({ users: [owner] }));
    type(1, '7');
    const forgot = screen.getByRole('button', { name: 'Forgot PIN or password?' });
    forgot.focus();
    fireEvent.click(forgot);
    await screen.findByRole('dialog');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(box(2)));
  });
});

describe('signing in with a PIN', () => {
  it('sends login once, as the fourth digit lands, and remembers the user', async () => {
    const invoke = installBridge({ login: () => owner, app_status: () => statusRecord() });
    show(statusRecord());
    type(1, '1');
    type(2, '2');
    type(3, '3');
    expect(callsOf(invoke, 'login')).toEqual([]);
    expect(document.activeElement).toBe(box(4));
    type(4, '4');
    await waitFor(() => expect(window.sessionStorage.getItem('tdm.lastUserId')).toBe('1'));
    expect(callsOf(invoke, 'login')).toEqual([{ userId: 1, secret: '1234' }]);
  });

  it('signs in at once when four digits with a dash are pasted into any box', async () => {
    const invoke = installBridge({ login: () => owner });
    show(statusRecord());
    fireEvent.paste(box(3), { clipboardData: { getData: () => '12-34' } });
    expect(boxes()).toBe('1234');
    await waitFor(() => expect(callsOf(invoke, 'login')).toEqual([{ userId: 1, secret: '1234' }]));
  });

  it('empties and reddens the boxes on a wrong PIN, refocuses the first, and clears the mark on typing', async () => {
    installBridge({
      login: () => {
        throw refusal('invalid_pin', 'errors.invalidPin');
      },
    });
    show(statusRecord());
    fireEvent.paste(box(1), { clipboardData: { getData: () => '9999' } });
    await screen.findByText('Wrong PIN or password.');
    expect(boxes()).toBe('');
    expect(box(1).getAttribute('aria-invalid')).toBe('true');
    await waitFor(() => expect(document.activeElement).toBe(box(1)));
    type(1, '5');
    expect(box(1).getAttribute('aria-invalid')).toBeNull();
    expect(screen.queryByText('Wrong PIN or password.')).toBeNull();
  });

  it('edits the boxes the way the keys say', () => {
    installBridge({});
    show(statusRecord());
    type(1, '1');
    type(2, '2');
    fireEvent.keyDown(box(3), { key: 'Backspace' });
    expect(boxes()).toBe('1');
    expect(document.activeElement).toBe(box(2));
    act(() => box(4).focus());
    expect(document.activeElement).toBe(box(2));
    type(2, 'x');
    expect(boxes()).toBe('1');
  });
});

describe('signing in with a password', () => {
  it('keeps Sign in disabled while empty and signs in with Enter', async () => {
    const invoke = installBridge({ login: () => manager });
    show(statusRecord({ users: [manager] }));
    const field = screen.getByLabelText('Password') as HTMLInputElement;
    const button = screen.getByRole('button', { name: 'Sign in' }) as HTMLButtonElement;
    expect(document.activeElement).toBe(field);
    expect(button.disabled).toBe(true);
    fireEvent.change(field, { target: { value: ' secret 1 ' } });
    expect(button.disabled).toBe(false);
    fireEvent.submit(field.form!);
    await waitFor(() => expect(callsOf(invoke, 'login')).toEqual([{ userId: 3, secret: ' secret 1 ' }]));
  });
});

describe('a restore the start could not apply', () => {
  it.each([
    [
      'tdm-2026-10-09-2100.db',
      'The backup “tdm-2026-10-09-2100.db” was not restored: the copy of it prepared for the restart was found damaged when the app started.',
    ],
    ['', 'The backup chosen was not restored: the copy of it prepared for the restart was found damaged when the app started.'],
  ])('says so (backup "%s"), that the data is as before, and where the copy was kept', (backupName, opening) => {
    installBridge({});
    show(statusRecord({ restoreSetAside: { backupName, keptAs: 'pending-restore.invalid.db' } }));
    const notice = screen.getByTestId('restore-set-aside');
    expect(notice.textContent).toContain('The restore could not be done');
    expect(notice.textContent).toContain(`${opening} The shop's data is as it was before the restore.`);
    expect(notice.textContent).toContain("The damaged copy was kept in the app's data folder as pending-restore.invalid.db.");
  });

  it.each([
    ['chosen.db', 'The backup “chosen.db” was not restored: the copy of it prepared for the restart was gone when the app started.'],
    ['', 'The backup chosen was not restored: the copy of it prepared for the restart was gone when the app started.'],
  ])('says that a copy gone before the start (backup "%s") changed nothing, and names no kept copy', (backupName, opening) => {
    installBridge({});
    show(statusRecord({ restoreSetAside: { backupName, keptAs: '' } }));
    const notice = screen.getByTestId('restore-set-aside');
    expect(notice.textContent).toContain(`${opening} Nothing was changed: the shop's data is as it was before the restore.`);
    expect(notice.textContent).toContain('Choose the backup again to restore it.');
    expect(notice.textContent).not.toContain('damaged');
  });

  it('shows nothing when no restore was set aside', () => {
    installBridge({});
    show(statusRecord());
    expect(screen.queryByTestId('restore-set-aside')).toBeNull();
  });

  it('dismisses the notice with OK and keeps it with the reason when that fails', async () => {
    let fail = true;
    const invoke = installBridge({
      dismiss_restore_notice: () => {
        if (fail) throw refusal('io', 'errors.internal');
        return null;
      },
    });
    show(statusRecord({ restoreSetAside: { backupName: 'chosen.db', keptAs: 'pending-restore.invalid.db' } }));
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(callsOf(invoke, 'dismiss_restore_notice')).toHaveLength(1));
    await waitFor(() => expect(screen.getByTestId('restore-set-aside').textContent).toContain('Something went wrong'));
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(callsOf(invoke, 'dismiss_restore_notice')).toHaveLength(2));
  });
});
