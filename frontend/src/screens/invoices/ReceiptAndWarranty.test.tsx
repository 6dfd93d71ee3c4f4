// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { VerifyResult, WarrantyRow } from '../../bridge/bindings.gen';
import { callsOf, installBridge, renderWithCache, type Handlers } from '../../testing/fakeBridge';
import { VerifyReceiptDialog } from './VerifyReceiptDialog';
import { WarrantyDialog } from './WarrantyDialog';

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

const carried = { invoiceNo: 'INV-00042', businessDate: '2026-10-09', totalPaisa: 1000000 };

describe('receipt check', () => {
  it.each([
    ['genuine and on record', { genuine: true, matchesRecords: true, ...carried }, "Genuine: matches this shop's records.", false],
    [
      'genuine but deleted',
      { genuine: true, matchesRecords: false, ...carried },
      'Signed by this shop, but no matching invoice (deleted or changed).',
      true,
    ],
    [
      'not genuine',
      { genuine: false, matchesRecords: false, invoiceNo: null, businessDate: null, totalPaisa: null },
      'Not genuine: this code was not made by this shop or has been changed.',
      true,
    ],
  ] as const)('reads a code %s', async (_, result: VerifyResult, verdict, bad) => {
    const invoke = installBridge({ verify_invoice_code: () => result });
    renderWithCache(<VerifyReceiptDialog onClose={() => undefined} />);
    const box = screen.getByLabelText('Receipt code');
    expect(document.activeElement).toBe(box);
    fireEvent.change(box, { target: { value: '\n  TDM1|INV-00042|sig \n' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    const shown = await screen.findByTestId('verify-result');
    expect(callsOf(invoke, 'verify_invoice_code')).toEqual([{ code: 'TDM1|INV-00042|sig' }]);
    expect(shown.textContent).toContain(verdict);
    expect(shown.className.includes('destructive')).toBe(bad);
    if (result.genuine) expect(shown.textContent).toMatch(/INV-00042 · 09-10-2026 · Rs\.?\s?10,000/);
    // A new character clears the verdict; Shift+Enter is only a new line.
    fireEvent.change(box, { target: { value: 'x' } });
    expect(screen.queryByTestId('verify-result')).toBeNull();
    fireEvent.keyDown(box, { key: 'Enter', shiftKey: true });
    expect(callsOf(invoke, 'verify_invoice_code')).toHaveLength(1);
  });
});

function warranty(over: Partial<WarrantyRow>): WarrantyRow {
  return {
    id: 1,
    product: 'Galaxy A15',
    serial: '356789012345678',
    invoiceId: 7,
    invoiceNo: 'INV-00042',
    customer: 'Bilal Ahmed',
    phone: '03001234567',
    startsOn: '2026-01-10',
    endsOn: '2027-01-10',
    status: 'active',
    daysLeft: 90,
    notes: '',
    ...over,
  };
}

function mountWarranty(handlers: Handlers) {
  const invoke = installBridge(handlers);
  renderWithCache(<WarrantyDialog onClose={() => undefined} />);
  return invoke;
}

describe('warranty search', () => {
  it('looks up from the third character after a pause', async () => {
    vi.useFakeTimers();
    const invoke = mountWarranty({ warranty_lookup: () => [] });
    const box = screen.getByRole('searchbox');
    fireEvent.change(box, { target: { value: '35' } });
    await act(async () => vi.advanceTimersByTimeAsync(400));
    expect(callsOf(invoke, 'warranty_lookup')).toHaveLength(0);
    fireEvent.change(box, { target: { value: '356' } });
    await act(async () => vi.advanceTimersByTimeAsync(200));
    expect(callsOf(invoke, 'warranty_lookup')).toHaveLength(0);
    await act(async () => vi.advanceTimersByTimeAsync(60));
    expect(callsOf(invoke, 'warranty_lookup')).toEqual([{ q: '356' }]);
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(screen.getByText('No warranty found.')).toBeTruthy();
  });

  it('shows each warranty with its state and claims, reopens or leaves it as its state allows', async () => {
    let rows = [
      warranty({ id: 1 }),
      warranty({ id: 2, product: 'Charger', serial: null, daysLeft: -3, endsOn: '2026-10-06' }),
      warranty({ id: 3, product: 'Earbuds', status: 'claimed', notes: 'Replaced left bud' }),
      warranty({ id: 4, product: 'Cover', status: 'void' }),
    ];
    const invoke = mountWarranty({
      warranty_lookup: () => rows,
      set_warranty_status: () => ((rows = rows.map((r) => (r.id === 2 ? { ...r, status: 'claimed', notes: 'Swapped' } : r))), null),
    });
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'INV-00042' } });
    await waitFor(() => expect(screen.getAllByTestId('warranty-row')).toHaveLength(4), { timeout: 2000 });
    const [active, expired, claimed, ended] = screen.getAllByTestId('warranty-row');
    expect(active.textContent).toMatch(/Galaxy A15356789012345678Active.*INV-00042 · Bilal Ahmed · 03001234567/);
    expect(active.textContent).toMatch(/10-01-2026 to 10-01-2027.*90 days left/);
    expect(expired.textContent).toContain('Expired');
    expect(expired.textContent).not.toContain('left');
    expect(claimed.textContent).toContain('Replaced left bud');
    expect(within(claimed).getByRole('button').textContent).toBe('Reopen');
    expect(ended.textContent).toContain('Ended (returned)');
    expect(within(ended).queryByRole('button')).toBeNull();
    expect(within(ended).queryByLabelText('What was done')).toBeNull();

    fireEvent.change(within(expired).getByLabelText('What was done'), { target: { value: 'Swapped' } });
    fireEvent.click(within(expired).getByRole('button', { name: 'Mark claimed' }));
    await waitFor(() => expect(screen.getAllByTestId('warranty-row')[1].textContent).toContain('Claimed'));
    expect(callsOf(invoke, 'set_warranty_status')).toEqual([{ id: 2, status: 'claimed', note: 'Swapped' }]);
    expect((within(screen.getAllByTestId('warranty-row')[1]).getByLabelText('What was done') as HTMLInputElement).value).toBe('');
  });
});
