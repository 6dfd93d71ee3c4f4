// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { FreeService, Module, ShopProfileView } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord } from '../../testing/fakeBridge';
import { SettingsScreen } from './SettingsScreen';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function open(path: string, modules: Module[] = []) {
  return renderWithCache(
    <StatusContext.Provider value={statusRecord({ modules })}>
      <MemoryRouter initialEntries={[path]}>
        <SettingsScreen />
      </MemoryRouter>
    </StatusContext.Provider>,
  );
}

const shop: ShopProfileView = {
  profile: {
    shopName: 'Ali Autos',
    ownerName: '',
    branchName: '',
    city: 'Lahore',
    address: '',
    phone: '',
    phone2: '',
    email: 'ali@example.com',
    ntn: '',
    gstNumber: '',
    tagline: '',
    footerText: '',
    bankDetails: '',
  },
  logoDataUrl: null,
  idleLockMinutes: 10,
};

const selectedTab = () => screen.getByRole('tab', { selected: true }).textContent;

describe('SettingsScreen', () => {
  it.each([
    ['/settings?tab=users', [], 'Users'],
    ['/settings?tab=freeServices', [], 'Shop'],
    ['/settings?tab=freeServices', ['services'], 'Free services'],
    ['/settings', [], 'Shop'],
  ] as const)('%s with modules %j starts on %s', (path, modules, tab) => {
    installBridge({ shop_profile: () => shop, list_users: () => [], list_free_services: () => [] });
    open(path, [...modules]);
    expect(selectedTab()).toBe(tab);
  });

  it('accepts a logo of exactly 512 KB, refuses one byte more without a command, and keeps the e-mail', async () => {
    const invoke = installBridge({ shop_profile: () => shop, save_shop_profile: () => shop });
    open('/settings');
    await screen.findByDisplayValue('Ali Autos');
    const input = document.getElementById('sp-logo') as HTMLInputElement;
    const file = (size: number) => new File([new Uint8Array(size)], 'logo.png', { type: 'image/png' });

    fireEvent.change(input, { target: { files: [file(524_289)] } });
    expect(await screen.findByText('The image is larger than 512 KB.')).toBeTruthy();
    expect(invoke.mock.calls.map(([name]) => name)).toEqual(['shop_profile']);

    fireEvent.change(input, { target: { files: [file(524_288)] } });
    await screen.findByTestId('logo-thumb');
    expect(screen.queryByText('The image is larger than 512 KB.')).toBeNull();

    fireEvent.change(document.getElementById('sp-idleLockMinutes')!, { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(callsOf(invoke, 'save_shop_profile')).toHaveLength(1));
    const sent = callsOf(invoke, 'save_shop_profile')[0].input as { profile: unknown; logo: { kind: string }; idleLockMinutes: number };
    expect(sent.profile).toEqual(shop.profile);
    expect(sent.logo.kind).toBe('set');
    expect(sent.idleLockMinutes).toBe(0);
  });

  describe('moving a free service', () => {
    const stored: FreeService[] = [
      { id: 1, name: 'Tyre pressure', sortOrder: 1, isActive: true },
      { id: 2, name: 'Top-up water', sortOrder: 2, isActive: true },
    ];
    const names = () => screen.getAllByTestId('free-service-name').map((n) => n.textContent);

    it('sends the second save only after the first is stored and shows the order answered', async () => {
      let list = stored;
      const invoke = installBridge({
        list_free_services: () => list,
        save_free_service: (args) => {
          // Until the first save is answered the second must not have been sent.
          expect(callsOf(invoke, 'save_free_service')).toHaveLength(args.id === 1 ? 1 : 2);
          list = list
            .map((r) => (r.id === args.id ? { ...r, sortOrder: args.sortOrder as number } : r))
            .sort((a, b) => a.sortOrder - b.sortOrder);
          return list;
        },
      });
      open('/settings?tab=freeServices', ['services']);
      await screen.findByText('Tyre pressure');
      fireEvent.click(screen.getAllByRole('button', { name: 'Down' })[0]);
      await waitFor(() => expect(names()).toEqual(['Top-up water', 'Tyre pressure']));
      expect(callsOf(invoke, 'save_free_service')).toEqual([
        { id: 1, name: 'Tyre pressure', sortOrder: 2, isActive: true },
        { id: 2, name: 'Top-up water', sortOrder: 1, isActive: true },
      ]);
    });

    it('stops after a refused first save and shows the error with the stored order', async () => {
      const invoke = installBridge({
        list_free_services: () => stored,
        save_free_service: () => {
          throw refusal('validation', 'errors.moduleOff');
        },
      });
      open('/settings?tab=freeServices', ['services']);
      await screen.findByText('Tyre pressure');
      fireEvent.click(screen.getAllByRole('button', { name: 'Down' })[0]);
      expect(await screen.findByRole('alert')).toBeTruthy();
      expect(screen.getByRole('alert').textContent).toContain('This feature is switched off');
      expect(callsOf(invoke, 'save_free_service')).toHaveLength(1);
      expect(names()).toEqual(['Tyre pressure', 'Top-up water']);
      expect(screen.getAllByRole('button', { name: 'Up' })[0].hasAttribute('disabled')).toBe(true);
      expect(screen.getAllByRole('button', { name: 'Down' })[1].hasAttribute('disabled')).toBe(true);
    });
  });
});
