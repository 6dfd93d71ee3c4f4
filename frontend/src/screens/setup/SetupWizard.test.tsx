// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { IndustryCard, IndustryCatalog, SetupInput } from '../../bridge/bindings.gen';
import { applyRegional, regionalDefaults } from '../../i18n/regional';
import { callsOf, installBridge, refusal, renderWithCache } from '../../testing/fakeBridge';
import { SetupWizard } from './SetupWizard';

const card = (id: string, group: string, modules: IndustryCard['modules'], over: Partial<IndustryCard> = {}): IndustryCard => ({
  id,
  version: 1,
  group,
  icon: 'droplet',
  layout: group === 'automotive' ? 'service' : 'retail',
  startScreen: 'pos',
  pageSize: 'a5',
  modules,
  categoryNames: [],
  serviceNames: [],
  packageNames: [],
  freeServices: [],
  productFields: [],
  customerFields: [],
  ...over,
});

const catalog: IndustryCatalog = {
  industries: [
    card('oil_change', 'automotive', ['vehicles', 'service_due', 'services', 'credit'], {
      pageSize: 'thermal80',
      categoryNames: ['Engine oil', 'Filters'],
      serviceNames: ['Oil change'],
      freeServices: ['Tyre pressure'],
    }),
    card('clothing', 'retail', ['variants', 'gst'], { pageSize: 'a4', categoryNames: ['Shirts'] }),
  ],
  modules: [
    { id: 'vehicles', requires: [] },
    { id: 'service_due', requires: ['vehicles'] },
    { id: 'services', requires: [] },
    { id: 'job_cards', requires: ['vehicles', 'services'] },
    { id: 'variants', requires: [] },
    { id: 'credit', requires: [] },
    { id: 'gst', requires: [] },
  ],
};

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
  applyRegional(regionalDefaults);
});

const next = () => fireEvent.click(screen.getByRole('button', { name: /^(Next|Finish setup)$/ }));
const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, value: string) => fireEvent.change(field(id), { target: { value } });
const onStep = (title: string) => screen.findByRole('heading', { name: title });

async function toBusinessStep() {
  await onStep('Country & currency');
  next();
  await onStep('Shop');
  type('setup-shopName', 'Ali Autos');
  next();
  await onStep('Business type');
}

describe('SetupWizard', () => {
  it('shows the no-match text while the catalogue loads and for good when it fails, and goes no further', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    installBridge({
      industry_catalog: () =>
        new Promise((_, reject) => {
          fail = reject;
        }),
    });
    renderWithCache(<SetupWizard />);
    await toBusinessStep();
    const noMatch = 'No business type matches. Try "Other retail".';
    expect(screen.getByText(noMatch)).toBeTruthy();
    expect(screen.queryByRole('radio')).toBeNull();
    await act(async () => fail(refusal('internal', 'errors.internal')));
    expect(screen.getByText(noMatch)).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('Loading…')).toBeNull();
    next();
    const cards = screen.getByRole('radiogroup');
    expect(document.getElementById(cards.getAttribute('aria-describedby') ?? '')?.textContent).toBe('Required');
    expect(screen.getByRole('heading', { name: 'Business type' })).toBeTruthy();
  });

  it('refuses a logo over 512 KB on the page, before any command', async () => {
    const invoke = installBridge({ industry_catalog: () => catalog });
    renderWithCache(<SetupWizard />);
    await onStep('Country & currency');
    next();
    await onStep('Shop');
    const big = new File([new Uint8Array(600 * 1024)], 'logo.png', { type: 'image/png' });
    fireEvent.change(field('setup-logo'), { target: { files: [big] } });
    expect(await screen.findByText('The image is larger than 512 KB.')).toBeTruthy();
    expect(screen.queryByTestId('logo-thumb')).toBeNull();
    expect(invoke.mock.calls.map(([name]) => name)).toEqual(['industry_catalog']);
  });

  it('starts the features over from the chosen card, and filters cards by the search', async () => {
    installBridge({ industry_catalog: () => catalog });
    renderWithCache(<SetupWizard />);
    await toBusinessStep();
    await screen.findByTestId('industry-oil_change');
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'CLOTH' } });
    expect(screen.queryByTestId('industry-oil_change')).toBeNull();
    expect(screen.queryByText('Automotive')).toBeNull();
    fireEvent.click(screen.getByTestId('industry-clothing'));
    expect(screen.getByTestId('industry-clothing').getAttribute('aria-checked')).toBe('true');
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'zzz' } });
    expect(screen.getByText('No business type matches. Try "Other retail".')).toBeTruthy();
  });

  it('takes the focus to the first control of each new step, so Space works a switch on Features', async () => {
    installBridge({ industry_catalog: () => catalog });
    renderWithCache(<SetupWizard />);
    await onStep('Country & currency');
    next();
    await onStep('Shop');
    expect(document.activeElement).toBe(field('setup-shopName'));
    type('setup-shopName', 'Ali Autos');
    next();
    await onStep('Business type');
    fireEvent.click(await screen.findByTestId('industry-oil_change'));
    // A mouse press leaves the focus on the page's body in the desktop window.
    (document.activeElement as HTMLElement).blur();
    next();
    await onStep('Features');
    expect(document.activeElement).toBe(screen.getAllByRole('switch')[0]);
  });

  it('walks every step and sends the whole form once, then shows the recovery code', async () => {
    const invoke = installBridge({
      industry_catalog: () => catalog,
      complete_setup: () => ({
        adminUserId: 1,
        recoveryCode: 'ABCD-EFGH-JKLM',
        defaultsAdded: { categories: 2, services: 1, packages: 0, freeServices: 1 },
      }),
    });
    const { client } = renderWithCache(<SetupWizard />);
    await onStep('Country & currency');
    fireEvent.change(field('region-country'), { target: { value: 'PK' } });
    expect(field('setup-paymentMethods').value).toBe('JazzCash, Easypaisa');
    type('setup-paymentMethods', 'UPI, , Cash app,');
    next();
    await onStep('Shop');
    type('setup-shopName', 'Ali Autos');
    expect(screen.getByLabelText('NTN')).toBeTruthy();
    next();
    await onStep('Business type');
    fireEvent.click(await screen.findByTestId('industry-oil_change'));
    next();
    await onStep('Features');
    expect(screen.queryByRole('switch', { name: /^Credit sales/ })).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: /^Job cards/ }));
    fireEvent.click(screen.getByRole('switch', { name: /^Vehicles/ }));
    expect(screen.getByTestId('layout-preview').textContent).toContain('Barcode first');
    next();
    await onStep('Owner account');
    type('setup-adminName', ' Imran ');
    type('setup-adminUsername', ' Imran ');
    type('setup-secret', '12a34');
    next();
    expect(screen.getByText('The PINs do not match')).toBeTruthy();
    type('setup-secretConfirm', '1234');
    next();
    await onStep('Invoices');
    expect(field('setup-pageSize').value).toBe('thermal80');
    expect(screen.queryByLabelText('GST rate (%)')).toBeNull();
    next();
    await onStep('Starting data');
    expect(screen.getByTestId('starting-data').textContent).toBe(
      'Categories (2)Engine oil · FiltersServices (1)Oil changeFree services (1)Tyre pressure',
    );
    next();
    expect((await screen.findByTestId('recovery-code')).textContent).toBe('ABCD-EFGH-JKLM');
    expect(screen.getByText('Added 2 categories, 1 service and 0 packages.')).toBeTruthy();
    // The wizard's buttons are gone: the focus is on what the owner does next, not the page's body.
    expect(document.activeElement).toBe(screen.getByRole('checkbox', { name: /written/i }));

    const [{ input }] = callsOf(invoke, 'complete_setup') as { input: SetupInput }[];
    expect(input).toMatchObject({
      industry: 'oil_change',
      modules: ['services', 'credit'],
      paymentMethods: ['UPI', 'Cash app'],
      adminName: 'Imran',
      adminUsername: 'imran',
      adminSecret: '1234',
      startingData: true,
      invoice: { pageSize: 'thermal80', invoicePrefix: 'INV', gstEnabled: false, gstRateBp: 1800, creditAllowed: true },
    });
    expect(input.region.countryCode).toBe('PK');

    client.setQueryData(['appStatus'], { stale: true });
    const start = screen.getByRole('button', { name: 'Start using the app' }) as HTMLButtonElement;
    expect(start.disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox', { name: 'I have written down the recovery code' }));
    fireEvent.click(start);
    await waitFor(() => expect(client.getQueryState(['appStatus'])?.isInvalidated).toBe(true));
  });

  it('keeps the wizard on the last step with the refusal, and lets the owner go back', async () => {
    installBridge({
      industry_catalog: () => catalog,
      complete_setup: () => {
        throw refusal('validation', 'errors.usernameFormat');
      },
    });
    renderWithCache(<SetupWizard />);
    await toBusinessStep();
    fireEvent.click(await screen.findByTestId('industry-clothing'));
    next();
    await onStep('Features');
    next();
    await onStep('Owner account');
    type('setup-adminName', 'Imran');
    type('setup-adminUsername', 'imran');
    type('setup-secret', '1234');
    type('setup-secretConfirm', '1234');
    next();
    await onStep('Invoices');
    expect((document.getElementById('setup-creditAllowed') as HTMLInputElement).checked).toBe(false);
    expect((document.getElementById('setup-gstEnabled') as HTMLInputElement).checked).toBe(true);
    type('setup-gstRate', '');
    next();
    expect(screen.getByText('Between 0 and 100')).toBeTruthy();
    type('setup-gstRate', '17.5');
    next();
    await onStep('Starting data');
    next();
    expect(await screen.findByText(/The username may only have lower-case letters/)).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Starting data' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await onStep('Invoices');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await onStep('Owner account');
    // Steps passed keep their tick (no number) on either side of the current one.
    expect(screen.getAllByRole('listitem').map((pill) => pill.textContent)).toEqual([
      'Country & currency',
      'Shop',
      'Business type',
      'Features',
      '5Owner account',
      'Invoices',
      '7Starting data',
    ]);
    expect(screen.getByRole('alert')).toBeTruthy();
    type('setup-adminUsername', 'imran.k');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('stops a shop name longer than the native side stores, which cannot be typed either', async () => {
    installBridge({ industry_catalog: () => catalog });
    renderWithCache(<SetupWizard />);
    await onStep('Country & currency');
    next();
    await onStep('Shop');
    expect(field('setup-shopName').maxLength).toBe(80);
    expect(field('setup-address').maxLength).toBe(200);
    type('setup-shopName', 'A'.repeat(81));
    next();
    expect(screen.getByText('Too long')).toBeTruthy();
    expect(field('setup-shopName').getAttribute('aria-invalid')).toBe('true');
    type('setup-shopName', ` ${'A'.repeat(80)} `);
    next();
    await onStep('Business type');
  });
});
