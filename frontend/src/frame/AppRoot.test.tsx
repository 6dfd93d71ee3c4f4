// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import type { AppStatus, PaymentType, UserPublic } from '../bridge/bindings.gen';
import { currentRegional, regionalDefaults, applyRegional } from '../i18n/regional';
import { callsOf, installBridge, noPermissions, refusal, renderWithCache, statusRecord, user } from '../testing/fakeBridge';
import { readStoredBill } from '../screens/counter/keptBill';
import { AppRoot } from './AppRoot';

const owner = user(1, 'Imran Khan', 'admin');
const manager = user(3, 'Bilal Ahmed', 'manager');
const signedIn = (who = owner, over: Partial<AppStatus> = {}) =>
  statusRecord({ users: [owner, manager], session: who, permissions: noPermissions, ...over });

beforeEach(() => {
  window.location.hash = '';
});

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
  applyRegional(regionalDefaults);
});

describe('AppRoot faces', () => {
  it('shows the load failure with Try again until a reload succeeds', async () => {
    let fail = true;
    installBridge({
      app_status: () => {
        if (fail) throw refusal('internal', 'errors.internal');
        return statusRecord();
      },
    });
    renderWithCache(<AppRoot />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    const retry = await screen.findByRole('button', { name: 'Try again' });
    expect(screen.getByRole('alert').textContent).not.toBe('');
    fail = false;
    fireEvent.click(retry);
    await screen.findByText('Enter PIN for Imran Khan');
  });

  it.each<[string, AppStatus, string]>([
    ['no setup', statusRecord({ setupComplete: false, users: [] }), "Welcome — let's set up your shop"],
    ['nobody signed in', statusRecord(), 'Enter PIN for Imran Khan'],
    ['a session', signedIn(), 'Hello, Imran Khan'],
  ])('with %s shows the right face', async (_case, status, text) => {
    installBridge({ app_status: () => status, industry_catalog: () => ({ industries: [], modules: [] }) });
    renderWithCache(<AppRoot />);
    await screen.findByText(text);
  });

  it("makes the status record's region current before the screens render", async () => {
    const region = { ...regionalDefaults, currencySymbol: '€', countryCode: 'DE' };
    installBridge({ app_status: () => statusRecord({ region }) });
    renderWithCache(<AppRoot />);
    await screen.findByText('Enter PIN for Imran Khan');
    expect(currentRegional()).toEqual(region);
  });
});

describe('a restore the start could not apply', () => {
  it('is told on the sign-in screen until OK, and not again after', async () => {
    let setAside: AppStatus['restoreSetAside'] = { backupName: 'chosen.db', keptAs: 'pending-restore.invalid.db' };
    installBridge({
      app_status: () => statusRecord({ restoreSetAside: setAside }),
      dismiss_restore_notice: () => {
        setAside = null;
        return null;
      },
    });
    renderWithCache(<AppRoot />);
    const notice = await screen.findByTestId('restore-set-aside');
    expect(notice.textContent).toContain('“chosen.db” was not restored');
    const ok = within(notice).getByRole('button', { name: 'OK' });
    ok.focus();
    fireEvent.click(ok);
    await waitFor(() => expect(screen.queryByTestId('restore-set-aside')).toBeNull());
    expect(screen.getByText('Enter PIN for Imran Khan')).toBeTruthy();
    // Its OK button gone, the focus is back in the PIN boxes, not on the page's body.
    expect(document.activeElement).toBe(screen.getByTestId('pin-box-1'));
  });
});

describe('the signed-in shell', () => {
  function signedInBridge(status: AppStatus) {
    let current = status;
    const invoke = installBridge({
      app_status: () => current,
      logout: () => {
        current = { ...current, session: null, permissions: null };
        return null;
      },
      set_font_scale: (args) => args.pct,
      ping_activity: () => {
        if (!status.session) throw refusal('not_authenticated', 'errors.notAuthenticated');
        return status.session;
      },
    });
    return invoke;
  }

  it('locks on Ctrl+L, also from a text field, but not on Ctrl+Shift+L', async () => {
    const invoke = signedInBridge(signedIn());
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    fireEvent.keyDown(window, { key: 'L', ctrlKey: true, shiftKey: true });
    expect(callsOf(invoke, 'logout')).toEqual([]);
    const field = document.createElement('input');
    document.body.appendChild(field);
    fireEvent.keyDown(field, { key: 'l', ctrlKey: true });
    await screen.findByText('Who is at the counter?');
    expect(callsOf(invoke, 'logout')).toEqual([{ reason: 'manual' }]);
    expect(screen.queryByText(/Locked after/)).toBeNull();
    field.remove();
  });

  it("keeps the counter's bill across a reload of the signed-in page and forgets it at the lock", async () => {
    signedInBridge(signedIn());
    window.sessionStorage.setItem('tdm.counterBill', JSON.stringify({ user: owner.id, bill: { cart: { lines: [] } } }));
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    expect(readStoredBill(owner.id)).not.toBeNull();
    fireEvent.keyDown(window, { key: 'l', ctrlKey: true });
    await screen.findByText('Who is at the counter?');
    expect(readStoredBill(owner.id)).toBeNull();
  });
  it('opens every screen with a link past the header to the screen itself', async () => {
    signedInBridge(signedIn());
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    const route = window.location.hash;
    const first = document.querySelector<HTMLElement>('a[href], button, input, select, textarea, [tabindex="0"]');
    expect(first?.textContent).toBe('Skip to content');
    fireEvent.click(first as HTMLElement);
    expect(document.activeElement).toBe(screen.getByRole('main'));
    expect(window.location.hash).toBe(route);
  });
  it("sends the menu's Lock as a manual sign-out", async () => {
    const invoke = signedInBridge(signedIn());
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    fireEvent.click(screen.getByRole('button', { name: 'Imran Khan Owner (admin)' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Lock/ }));
    await screen.findByText('Who is at the counter?');
    expect(callsOf(invoke, 'logout')).toEqual([{ reason: 'manual' }]);
  });

  it("scales the page with the user's text size, clamped to 80..150, and drops it when the shell goes", async () => {
    const invoke = signedInBridge(signedIn(owner, { fontScalePct: 150 }));
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    expect(document.documentElement.style.fontSize).toBe('24px');
    fireEvent.click(screen.getByRole('button', { name: 'Imran Khan Owner (admin)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Text size +' }));
    expect(screen.getByTestId('text-size').textContent).toBe('150%');
    for (let i = 0; i < 8; i += 1) fireEvent.click(screen.getByRole('button', { name: 'Text size \u2212' }));
    expect(screen.getByTestId('text-size').textContent).toBe('80%');
    expect(document.documentElement.style.fontSize).toBe('12.8px');
    expect(callsOf(invoke, 'set_font_scale').map((a) => a.pct)).toEqual([150, 140, 130, 120, 110, 100, 90, 80, 80]);
    fireEvent.keyDown(window, { key: 'l', ctrlKey: true });
    await screen.findByText('Who is at the counter?');
    expect(document.documentElement.style.fontSize).toBe('');
  });

  it.each([
    ['/settings', '#/'],
    ['/job-cards', '#/'],
    ['/no-such-screen', '#/'],
  ])('sends a manager from %s home', async (path, expected) => {
    signedInBridge(signedIn(manager));
    window.location.hash = path;
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Bilal Ahmed');
    await waitFor(() => expect(window.location.hash).toBe(expected));
  });

  it('shows the shop, branch and business type in the header', async () => {
    signedInBridge(signedIn(owner, { branchName: 'Gulberg', industry: 'spare_parts' }));
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    expect(screen.getByTestId('shop-name').parentElement?.textContent).toBe('Ali Autos · Gulberg');
    expect(within(screen.getByRole('banner')).getByText('Spare parts')).toBeTruthy();
    const account = screen.getByRole('button', { name: 'Imran Khan Owner (admin)' });
    expect(account.textContent).toContain('IK');
    expect(account.getAttribute('aria-haspopup')).toBe('menu');
  });

  it('reloads the status when the activity ping fails, and shows sign-in when the session is gone', async () => {
    let current = signedIn();
    installBridge({
      app_status: () => current,
      ping_activity: () => {
        current = { ...current, session: null };
        throw refusal('session_expired', 'errors.sessionExpired');
      },
    });
    const realNow = Date.now;
    renderWithCache(<AppRoot />);
    await screen.findByText('Hello, Imran Khan');
    try {
      Date.now = () => realNow() + 61_000;
      act(() => void window.dispatchEvent(new MouseEvent('mousemove')));
    } finally {
      Date.now = realNow;
    }
    await screen.findByText('Who is at the counter?');
  });
});

describe('the cache across sessions', () => {
  const partner = user(4, 'Zara Ali', 'admin');
  const shop = (who: UserPublic | null): AppStatus =>
    statusRecord({ users: [owner, partner], session: who, permissions: who ? noPermissions : null });
  // Each user is answered rows of their own, as rights and hidden columns would make them differ.
  const rowsFor = (who: UserPublic | null): PaymentType[] =>
    who ? [{ id: who.id, code: 'x', name: `Seen by ${who.name}`, isCash: false, isSystem: false, isActive: true }] : [];

  function shopBridge(first: UserPublic) {
    let current = shop(first);
    const become = (who: UserPublic | null) => {
      current = shop(who);
    };
    const invoke = installBridge({
      app_status: () => current,
      logout: () => {
        become(null);
        return null;
      },
      login: (args) => {
        const who = current.users.find((u) => u.id === args.userId);
        if (!who) throw refusal('not_found', 'errors.notFound');
        become(who);
        return who;
      },
      list_payment_types: () => rowsFor(current.session),
      ping_activity: () => {
        // Another window signed the partner in meanwhile.
        become(partner);
        throw refusal('session_expired', 'errors.sessionExpired');
      },
    });
    return invoke;
  }

  const signInPartner = async () => {
    await screen.findByText('Enter PIN for Zara Ali');
    fireEvent.paste(screen.getByTestId('pin-box-1'), { clipboardData: { getData: () => '1234' } });
  };
  const later = (ms: number, run: () => void) => {
    const realNow = Date.now;
    Date.now = () => realNow() + ms;
    try {
      run();
    } finally {
      Date.now = realNow;
    }
  };

  const ways: [string, () => Promise<void>][] = [
    [
      'the Lock button',
      async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Lock' }));
        await signInPartner();
      },
    ],
    [
      'the idle lock',
      async () => {
        later(11 * 60_000, () => act(() => void vi.advanceTimersByTime(15_000)));
        vi.useRealTimers();
        await screen.findByText(/Locked after 10 minutes/);
        await signInPartner();
      },
    ],
    [
      'a status reload that finds another user signed in',
      async () => later(61_000, () => act(() => void window.dispatchEvent(new MouseEvent('mousemove')))),
    ],
  ];

  afterEach(() => {
    vi.useRealTimers();
    window.sessionStorage.clear();
  });

  it.each(ways)('does not serve the next user what was read for the last one, after %s', async (_way, switchUser) => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    window.sessionStorage.setItem('tdm.lastUserId', String(partner.id));
    window.location.hash = '/settings?tab=payments';
    const invoke = shopBridge(owner);
    const { client } = renderWithCache(<AppRoot />);
    await screen.findByText('Seen by Imran Khan');

    await switchUser();
    await screen.findByText('Seen by Zara Ali');
    expect(screen.getByTestId('user-name').textContent).toBe('Zara Ali');
    expect(screen.queryByText('Seen by Imran Khan')).toBeNull();
    expect(callsOf(invoke, 'list_payment_types')).toHaveLength(2);
    expect(client.getQueryData(['paymentTypes'])).toEqual(rowsFor(partner));
  });

  it('keeps only the status record once the session is gone', async () => {
    window.location.hash = '/settings?tab=payments';
    shopBridge(owner);
    const { client } = renderWithCache(<AppRoot />);
    await screen.findByText('Seen by Imran Khan');
    fireEvent.click(screen.getByRole('button', { name: 'Lock' }));
    await screen.findByText('Who is at the counter?');
    expect(
      client
        .getQueryCache()
        .getAll()
        .map((q) => q.queryKey),
    ).toEqual([['appStatus']]);
  });
});
