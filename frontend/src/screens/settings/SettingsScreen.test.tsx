// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type {
  BusinessProfileView,
  FreeService,
  IndustryCatalog,
  InvoiceSettings,
  Module,
  PaymentType,
  ShopProfileView,
  StaffMember,
  UserAdminRow,
} from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { callsOf, installBridge, noPermissions, refusal, renderWithCache, statusRecord } from '../../testing/fakeBridge';
import { SettingsScreen } from './SettingsScreen';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

// jsdom lays nothing out; the elements asked to come into view are recorded instead.
let scrolledIntoView: Element[] = [];
beforeEach(() => {
  scrolledIntoView = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledIntoView.push(this);
  };
});

const byId = (id: string) => document.getElementById(id) as HTMLInputElement;
const typeInto = (id: string, value: string) => fireEvent.change(byId(id), { target: { value } });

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
          list = list.map((r) => (r.id === args.id ? { ...r, sortOrder: args.sortOrder as number } : r)).sort((a, b) => a.sortOrder - b.sortOrder);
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

  describe('the list tabs', () => {
    const cash: PaymentType = { id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true };
    const box = () => screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement;

    it('adds a payment type by name, empties the box once stored, and keeps it after a refusal', async () => {
      let rows = [cash];
      let refuse = true;
      const invoke = installBridge({
        list_payment_types: () => rows,
        save_payment_type: (args) => {
          if (refuse) throw refusal('conflict', 'errors.duplicate');
          rows = [...rows, { ...cash, id: 2, code: 'card', name: args.name as string, isCash: false, isSystem: false }];
          return rows;
        },
      });
      open('/settings?tab=payments');
      await screen.findByText('Cash');
      fireEvent.change(box(), { target: { value: 'Card' } });
      fireEvent.click(screen.getByRole('button', { name: 'Add payment type' }));
      expect(await screen.findByRole('alert')).toBeTruthy();
      expect(box().value).toBe('Card');

      fireEvent.change(box(), { target: { value: 'Card ' } });
      await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
      refuse = false;
      fireEvent.click(screen.getByRole('button', { name: 'Add payment type' }));
      await screen.findByText('Card');
      expect(box().value).toBe('');
      expect(callsOf(invoke, 'save_payment_type')).toEqual([
        { id: null, name: 'Card', isCash: false, isActive: true },
        { id: null, name: 'Card ', isCash: false, isActive: true },
      ]);
    });

    it('lists staff under their headings, greys out the inactive, and edits the row chosen', async () => {
      const member = (id: number, name: string, isActive: boolean): StaffMember => ({
        id,
        data: { name, role: 'mechanic', phone: '0300', cnic: '', userId: null, joiningDate: null, isActive },
        userName: null,
      });
      installBridge({ list_staff: () => [member(1, 'Asif', true), member(2, 'Bilal', false)], list_users: () => [] });
      open('/settings?tab=staff');
      await screen.findByText('Bilal');
      const table = screen.getByTestId('staff-table');
      const headings = [...table.querySelectorAll('th')].map((th) => th.textContent);
      expect(headings).toEqual(['Name', 'Works as', 'Phone', 'Signs in as', 'Joined on', '']);
      const rows = [...table.querySelectorAll('tbody tr')];
      expect(rows.map((r) => r.classList.contains('text-muted-foreground'))).toEqual([false, true]);
      expect(rows[0].textContent).toContain('Mechanic');

      fireEvent.click(screen.getAllByRole('button', { name: 'Edit' })[1]);
      expect(((await screen.findByRole('dialog')).querySelector('#st-name') as HTMLInputElement).value).toBe('Bilal');
    });
  });
  it.each([
    ['errors.shopNameRequired', 'sp-shopName'],
    ['errors.idleLock', 'sp-idleLockMinutes'],
  ])('marks the field a refusal (%s) names, brings the message into view, and clears both on the next edit', async (key, id) => {
    installBridge({
      shop_profile: () => shop,
      save_shop_profile: () => {
        throw refusal('validation', key);
      },
    });
    open('/settings');
    await screen.findByDisplayValue('Ali Autos');
    fireEvent.submit(byId('sp-shopName').form!);
    const message = await screen.findByRole('alert');
    expect(scrolledIntoView).toEqual([message]);
    expect(byId(id).getAttribute('aria-invalid')).toBe('true');
    expect(byId('sp-city').getAttribute('aria-invalid')).toBeNull();

    typeInto(id, id === 'sp-shopName' ? 'Ali Tyres' : '15');
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(byId(id).getAttribute('aria-invalid')).toBeNull();
  });

  it('keeps the "Saved" note through logo and idle-lock edits, and hides it when a text changes', async () => {
    installBridge({ shop_profile: () => shop, save_shop_profile: () => shop });
    open('/settings');
    await screen.findByDisplayValue('Ali Autos');
    fireEvent.submit(byId('sp-shopName').form!);
    await screen.findByText('Saved');
    typeInto('sp-idleLockMinutes', '15');
    fireEvent.change(byId('sp-logo'), { target: { files: [new File([new Uint8Array(10)], 'logo.png', { type: 'image/png' })] } });
    await screen.findByTestId('logo-thumb');
    fireEvent.click(screen.getByRole('button', { name: /Remove/ }));
    expect(screen.getByText('Saved')).toBeTruthy();
    typeInto('sp-city', 'Multan');
    expect(screen.queryByText('Saved')).toBeNull();
  });

  it('gives every shop text box the length the native side stores and its direction from its content', async () => {
    installBridge({ shop_profile: () => shop });
    open('/settings');
    await screen.findByDisplayValue('Ali Autos');
    expect([byId('sp-shopName').maxLength, byId('sp-city').maxLength, byId('sp-footerText').maxLength]).toEqual([80, 60, 500]);
    expect(byId('sp-shopName').dir).toBe('auto');
  });

  describe('the tax rate box', () => {
    const stored = { gstRateBp: 1800, invoicePrefix: 'INV' } as InvoiceSettings;

    it.each([
      ['17.5', 1750],
      ['17,5', 1800],
      ['1e1', 1000],
      ['abc', 1800],
      ['', 0],
    ])('typed %j saves %i basis points', async (text, bp) => {
      const invoke = installBridge({ invoice_settings: () => stored, save_invoice_settings: (args) => args.input });
      open('/settings?tab=invoice', ['gst']);
      await screen.findByDisplayValue('18');
      typeInto('is-gstRate', text);
      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
      await waitFor(() => expect(callsOf(invoke, 'save_invoice_settings')).toHaveLength(1));
      expect((callsOf(invoke, 'save_invoice_settings')[0].input as InvoiceSettings).gstRateBp).toBe(bp);
    });
  });

  it('shows both lines of the change preview when only features are switched on', async () => {
    const profile: BusinessProfileView = {
      industry: 'oil_change',
      profileVersion: 1,
      latestVersion: 1,
      modules: [],
      counts: { categories: 1, products: 0, services: 2, packages: 0, freeServices: 0 },
    };
    const catalog = {
      industries: [
        { id: 'oil_change', icon: 'droplet' },
        { id: 'clothing', icon: 'shirt' },
      ],
      modules: [{ id: 'variants', requires: [] }],
    } as unknown as IndustryCatalog;
    installBridge({
      business_profile: () => profile,
      industry_catalog: () => catalog,
      preview_industry_change: () => ({
        from: 'oil_change',
        to: 'clothing',
        modules: ['variants'],
        modulesAdded: ['variants'],
        modulesRemoved: [],
        defaultsToAdd: { categories: 3, services: 0, packages: 0, freeServices: 0 },
      }),
    });
    open('/settings?tab=business');
    expect((await screen.findByTestId('catalog-counts')).textContent).toBe('1 category · 0 products · 2 services · 0 packages');
    fireEvent.click(screen.getByRole('button', { name: 'Change business type…' }));
    fireEvent.click(await screen.findByTestId('change-industry-clothing'));
    const lines = [...(await screen.findByTestId('industry-preview')).querySelectorAll('p')].map((p) => p.textContent);
    expect(lines).toEqual([
      'Will be switched on: Sizes and colours',
      'Will be switched off (data kept): ',
      'Nothing is deleted: products, customers and invoices stay as they are.',
    ]);
  });

  describe('the users tab', () => {
    const sara: UserAdminRow = {
      id: 2,
      name: 'Sara Bibi',
      username: 'sara',
      role: 'cashier',
      authKind: 'pin',
      isActive: true,
      createdAt: '2026-10-01T08:00:00.000Z',
      lastLoginAt: null,
      lockedUntil: null,
      permissions: noPermissions,
    };

    it('refuses a percent limit written with a comma: the limit error shows and Save stays off', async () => {
      installBridge({ list_users: () => [sara] });
      open('/settings?tab=users');
      fireEvent.click(await screen.findByRole('button', { name: 'Edit' }));
      await screen.findByRole('dialog');
      fireEvent.change(byId('u-limitKind'), { target: { value: 'percent' } });
      typeInto('u-limit', '12,5');
      expect(screen.getByText('The discount limit is not valid.')).toBeTruthy();
      expect(screen.getByRole('button', { name: 'Save' }).hasAttribute('disabled')).toBe(true);
      typeInto('u-limit', '12.5');
      expect(screen.queryByText('The discount limit is not valid.')).toBeNull();
      expect(screen.getByRole('button', { name: 'Save' }).hasAttribute('disabled')).toBe(false);
    });

    it('marks the username a refused save says is taken, until it is changed', async () => {
      installBridge({
        list_users: () => [sara],
        create_user: () => {
          throw refusal('validation', 'errors.usernameTaken');
        },
      });
      open('/settings?tab=users');
      fireEvent.click(await screen.findByRole('button', { name: 'Add user' }));
      await screen.findByRole('dialog');
      typeInto('u-name', 'Sara Khan');
      typeInto('u-username', 'sara');
      typeInto('u-secret', '4321');
      fireEvent.click(screen.getAllByRole('button', { name: 'Add user' }).at(-1) as HTMLElement);
      expect(await screen.findByText('That username is already in use.')).toBeTruthy();
      expect(byId('u-username').getAttribute('aria-invalid')).toBe('true');
      typeInto('u-username', 'sara.k');
      expect(byId('u-username').getAttribute('aria-invalid')).toBeNull();
    });

    it.each([
      ['Escape', () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' })],
      ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
      ['a save', () => fireEvent.click(screen.getByRole('button', { name: 'Save' }))],
    ])('gives the focus back to the Edit button after %s', async (_, close) => {
      installBridge({ list_users: () => [sara], update_user: () => [sara] });
      open('/settings?tab=users');
      const edit = await screen.findByRole('button', { name: 'Edit' });
      edit.focus();
      fireEvent.click(edit);
      await screen.findByRole('dialog');
      await waitFor(() => expect(document.activeElement?.id).toBe('u-name'));
      close();
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      await waitFor(() => expect(document.activeElement).toBe(edit));
    });
  });
});
