// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { CommandError } from '../bridge/CommandError';
import { PrintProvider } from './PrintProvider';
import { usePrint } from './usePrint';
import type { PrintFunction } from './PrintContext';

let print: PrintFunction;

function Grab() {
  print = usePrint();
  return null;
}

const invoke = vi.fn<(name: string, args: object) => Promise<unknown>>();

beforeEach(() => {
  invoke.mockReset().mockResolvedValue(null);
  window.__TDM_IPC__ = { invoke };
  delete window.__BROWSER_BRIDGE__;
  window.print = vi.fn();
});

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
  delete window.__BROWSER_BRIDGE__;
});

const mount = () =>
  render(
    <PrintProvider>
      <Grab />
    </PrintProvider>,
  );

describe('PrintProvider', () => {
  it('prints through print_window inside the app and keeps only the latest job in the print root', async () => {
    mount();
    await act(() => print(<p>first</p>, 'a4'));
    await act(() => print(<p>second</p>, 'thermal80'));
    const root = screen.getByTestId('print-root');
    expect(root.textContent).toContain('second');
    expect(root.textContent).not.toContain('first');
    expect(root.className).toBe('print-root print-thermal80');
    expect(root.dataset.size).toBe('thermal80');
    expect(root.querySelector('style')?.textContent).toBe('@page { size: 80mm auto; margin: 2mm 3mm; }');
    expect(root.parentElement).toBe(document.body);
    expect(invoke.mock.calls).toEqual([
      ['print_window', {}],
      ['print_window', {}],
    ]);
    expect(window.print).not.toHaveBeenCalled();
  });

  it('uses the browser print when the browser bridge flag is set, though the bridge object exists', async () => {
    window.__BROWSER_BRIDGE__ = true;
    mount();
    await act(() => print(<p>receipt</p>, 'a5'));
    expect(window.print).toHaveBeenCalledTimes(1);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('rejects with the internal CommandError when print_window fails', async () => {
    invoke.mockRejectedValue({ code: 'internal', messageKey: 'errors.internal' });
    mount();
    let thrown: unknown;
    await act(() => print(<p>x</p>, 'a4').catch((e: unknown) => void (thrown = e)));
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ code: 'internal' });
  });

  it('prints an unknown size with no @page rule', async () => {
    mount();
    await act(() => print(<p>x</p>, 'poster' as never));
    expect(screen.getByTestId('print-root').querySelector('style')?.textContent).toBe('');
  });

  it('does nothing outside a provider', async () => {
    render(<Grab />);
    await expect(print(<p>x</p>, 'a4')).resolves.toBeUndefined();
    expect(screen.queryByTestId('print-root')).toBeNull();
    expect(invoke).not.toHaveBeenCalled();
  });
});
