// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import { cashDayRecord, cashSummaryRecord } from '../../testing/cashDay';
import { callsOf, installBridge, renderWithCache, statusRecord, user } from '../../testing/fakeBridge';
import { CloseDayDialog } from './CloseDayDialog';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

describe('CloseDayDialog', () => {
  it('keeps Close day pressable, says under the total that nothing is counted yet, then closes with the count', async () => {
    const day = cashDayRecord({ summary: cashSummaryRecord({ expectedPaisa: 500_000 }) });
    const invoke = installBridge({ close_day: () => day });
    const onDone = vi.fn();
    renderWithCache(
      <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', 'admin') })}>
        <CloseDayDialog day={day} onClose={() => undefined} onDone={onDone} />
      </StatusContext.Provider>,
    );
    const closeDay = screen.getByRole('button', { name: 'Close day' }) as HTMLButtonElement;
    expect(closeDay.disabled).toBe(false);
    fireEvent.click(closeDay);
    const total = screen.getByLabelText('Cash counted');
    expect(document.activeElement).toBe(total);
    expect(total.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(total.getAttribute('aria-describedby') ?? '')?.textContent).toBe('Count the notes or type the cash counted.');
    expect(callsOf(invoke, 'close_day')).toEqual([]);
    fireEvent.change(total, { target: { value: '4900' } });
    expect(total.getAttribute('aria-describedby')).toBeNull();
    fireEvent.click(closeDay);
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(callsOf(invoke, 'close_day')[0].input).toMatchObject({ businessDate: '2026-10-09', countedPaisa: 490_000, denominations: null });
  });

  it.each([
    ['short', '4999.56', 'Short', 'Rs. 0.44'],
    ['over', '5000.44', 'Over', 'Rs. 0.44'],
    ['even', '5000', 'Over', 'Rs. 0'],
  ])('names a drawer %s by its label and shows how much without a sign', (_case, typed, label, figure) => {
    const day = cashDayRecord({ summary: cashSummaryRecord({ expectedPaisa: 500_000 }) });
    installBridge({});
    renderWithCache(
      <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', 'admin') })}>
        <CloseDayDialog day={day} onClose={() => undefined} onDone={() => undefined} />
      </StatusContext.Provider>,
    );
    fireEvent.change(screen.getByLabelText('Cash counted'), { target: { value: typed } });
    const difference = screen.getByTestId('difference');
    expect(difference.previousElementSibling?.textContent).toBe(label);
    expect(difference.textContent).toBe(figure);
  });
});
