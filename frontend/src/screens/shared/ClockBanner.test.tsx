// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { ClockStatus } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, user } from '../../testing/fakeBridge';
import { ClockBanner } from './ClockBanner';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const behind: ClockStatus = {
  state: 'behind',
  now: '2026-10-09T08:15:00.000Z',
  lastSeen: '2026-10-09T10:20:00.000Z',
  minutesBehind: 125,
  daysAhead: 0,
};
const users = [user(1, 'Imran Khan', 'admin'), user(2, 'Sara Bibi', 'cashier'), user(3, 'Ayesha Khan', 'admin')];
const secretField = () => document.getElementById('clockSecret') as HTMLInputElement;

describe('ClockBanner', () => {
  it('shows nothing while the clock is right', () => {
    renderWithCache(<ClockBanner clock={{ ...behind, state: 'ok' }} users={users} />);
    expect(screen.queryByTestId('clock-banner')).toBeNull();
  });

  it.each<[ClockStatus, string, string]>([
    [
      behind,
      "The computer's date or time looks wrong",
      'The clock is 2 hours behind the last time this app was used (09-10-2026 15:20). New records are blocked until this is fixed.',
    ],
    [
      { ...behind, state: 'ahead', minutesBehind: 0, daysAhead: 40 },
      "The computer's date jumped far ahead",
      'The clock is 40 days ahead of the last time this app was used (09-10-2026 15:20).',
    ],
    [
      { ...behind, lastSeen: null },
      "The computer's date or time looks wrong",
      'The clock is 2 hours behind the last time this app was used (). New records are blocked until this is fixed.',
    ],
  ])('warns in its own words (%#)', (clock, title, body) => {
    renderWithCache(<ClockBanner clock={clock} users={users} />);
    const banner = screen.getByTestId('clock-banner');
    expect(within(banner).getByText(title)).toBeTruthy();
    expect(within(banner).getByText(body)).toBeTruthy();
    expect(within(banner).getByText('Computer time now: 09-10-2026 13:15')).toBeTruthy();
  });

  it('offers the owners only, the first chosen, and needs four characters', () => {
    installBridge({});
    renderWithCache(<ClockBanner clock={behind} users={users} />);
    fireEvent.click(screen.getByRole('button', { name: 'Admin: the time is correct' }));
    const select = screen.getByLabelText('Admin') as HTMLSelectElement;
    expect(Array.from(select.options).map((o) => o.textContent)).toEqual(['Imran Khan', 'Ayesha Khan']);
    expect(select.value).toBe('1');
    fireEvent.change(secretField(), { target: { value: '123' } });
    expect((screen.getByRole('button', { name: 'Confirm' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('keeps the chosen owner and the failure when closed, but never the typed secret', async () => {
    installBridge({
      confirm_clock: () => {
        throw refusal('invalid_pin', 'errors.invalidPin');
      },
    });
    renderWithCache(<ClockBanner clock={behind} users={users} />);
    fireEvent.click(screen.getByRole('button', { name: 'Admin: the time is correct' }));
    fireEvent.change(screen.getByLabelText('Admin'), { target: { value: '3' } });
    fireEvent.change(secretField(), { target: { value: '9999' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await screen.findByText('Wrong PIN or password.');
    fireEvent.keyDown(secretField(), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Admin: the time is correct' }));
    expect((screen.getByLabelText('Admin') as HTMLSelectElement).value).toBe('3');
    expect(secretField().value).toBe('');
    expect(screen.getByText('Wrong PIN or password.')).toBeTruthy();
  });

  it('confirms with the chosen owner, closes, empties the secret and reloads the status', async () => {
    const invoke = installBridge({ confirm_clock: () => ({ ...behind, state: 'ok' }) });
    const { client } = renderWithCache(<ClockBanner clock={behind} users={users} />);
    client.setQueryData(['appStatus'], { stale: true });
    fireEvent.click(screen.getByRole('button', { name: 'Admin: the time is correct' }));
    fireEvent.change(secretField(), { target: { value: '1234' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(invoke, 'confirm_clock')).toEqual([{ adminUserId: 1, secret: '1234' }]);
    expect(client.getQueryState(['appStatus'])?.isInvalidated).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Admin: the time is correct' }));
    expect(secretField().value).toBe('');
  });
});
