// @vitest-environment jsdom
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { createQueryClient } from '../bridge/queryClient';
import { asInBrowser } from '../testing/asInBrowser';
import { callsOf, installBridge } from '../testing/fakeBridge';
import { invoiceSettingsRecord, shopView } from '../testing/printSettings';
import { cashDayRecord, cashSummaryRecord } from '../testing/cashDay';
import { PrintProvider } from './PrintProvider';
import type { CashDay } from './receiptRecords';
import { usePrintInvoice } from './usePrintInvoice';

const cashDay: CashDay = cashDayRecord({
  summary: cashSummaryRecord({ openingPaisa: 500_000, expectedPaisa: 500_000 }),
});

let invoke: ReturnType<typeof installBridge>;

beforeEach(() => {
  invoke = installBridge({
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord({ pageSize: 'thermal80' }),
    print_window: () => null,
  });
});

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function mount() {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <PrintProvider>{children}</PrintProvider>
    </QueryClientProvider>
  );
  return renderHook(() => usePrintInvoice(), { wrapper });
}

describe('usePrintInvoice', () => {
  it('prints the layout into the print root on the paper of the settings, through print_window', async () => {
    const { result } = mount();
    await asInBrowser(() => result.current.cashReport(cashDay));
    const root = screen.getByTestId('print-root');
    expect(root.dataset.size).toBe('thermal80');
    expect(root.querySelector('[data-testid="cash-report-print"]')?.textContent).toContain('Cash report 09-10-2026');
    expect(callsOf(invoke, 'print_window')).toHaveLength(1);
  });

  it('keeps the same functions across renders', async () => {
    const { result, rerender } = mount();
    const first = result.current;
    await asInBrowser(() => result.current.cashReport(cashDay));
    rerender();
    expect(result.current).toBe(first);
  });
});
