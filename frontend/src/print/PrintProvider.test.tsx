// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import { CommandError } from '../bridge/CommandError';
import { createQueryClient } from '../bridge/queryClient';
import { invoiceView } from '../testing/invoiceView';
import { invoiceSettingsRecord, shopView } from '../testing/printSettings';
import { createDocumentPrinter } from './documentPrinter';
import { asInBrowser } from '../testing/asInBrowser';
import { PrintProvider } from './PrintProvider';
import { usePrint } from './usePrint';
import type { PrintFunction } from './PrintContext';

let print: PrintFunction;

function Grab() {
  const printNow = usePrint();
  useEffect(() => {
    print = printNow;
  });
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
  vi.restoreAllMocks();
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
    await asInBrowser(() => print(<p>first</p>, 'a4'));
    await asInBrowser(() => print(<p>second</p>, 'thermal80'));
    const root = screen.getByTestId('print-root');
    expect(root.textContent).toContain('second');
    expect(root.textContent).not.toContain('first');
    expect(root.className).toBe('print-root print-thermal80');
    expect(root.dataset.size).toBe('thermal80');
    expect(root.querySelector('style')?.textContent).toMatch(/^@page \{ size: 80mm \d+mm; margin: 2mm 2.958mm; \}$/);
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
    await asInBrowser(() => print(<p>receipt</p>, 'a5'));
    expect(window.print).toHaveBeenCalledTimes(1);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('prints printouts asked for together one after the other, each from its own root, past a failed one', async () => {
    const shown: string[] = [];
    invoke.mockImplementation(async () => {
      const text = screen.getByTestId('print-root').querySelector('p')?.textContent ?? '';
      shown.push(text);
      if (text === 'second') throw { code: 'internal', messageKey: 'errors.internal' };
      return null;
    });
    mount();
    const results = await asInBrowser(() => Promise.allSettled([print(<p>first</p>, 'a4'), print(<p>second</p>, 'a5'), print(<p>third</p>, 'a6')]));
    expect(shown).toEqual(['first', 'second', 'third']);
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'rejected', 'fulfilled']);
  });

  it('prints in the order asked for, also a printout whose layout waits for the settings: the paper buttons, then the pick list', async () => {
    const shown: string[] = [];
    invoke.mockImplementation(async (name) => {
      if (name === 'shop_profile') return shopView();
      if (name === 'invoice_settings') return invoiceSettingsRecord({ pageSize: 'a5' });
      const root = screen.getByTestId('print-root');
      shown.push(`${root.querySelector('[data-testid]')?.getAttribute('data-testid')} ${root.dataset.size}`);
      return null;
    });
    mount();
    const printer = createDocumentPrinter(createQueryClient(), print);
    // Pressed together: the held presses are given back in one task.
    await asInBrowser(() =>
      Promise.all([
        printer.invoice(invoiceView(), 'a4'),
        printer.invoice(invoiceView(), 'thermal80'),
        print(<p data-testid="pick-list">pick</p>, 'a5'),
      ]),
    );
    expect(shown).toEqual(['invoice-print a4', 'invoice-print thermal80', 'pick-list a5']);
  });

  it('prints each job only once it is drawn, though the frames pass before React renders it', async () => {
    const shown: string[] = [];
    invoke.mockImplementation(async () => {
      const root = screen.queryByTestId('print-root');
      shown.push(`${root?.querySelector('p')?.textContent ?? ''}${root?.dataset.lengthMm ? ' on its roll length' : ''}`);
      return null;
    });
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((frame) => {
      frame(0);
      return 0;
    });
    mount();
    await asInBrowser(async () => {
      await print(<p>first</p>, 'a4');
      await print(<p>second</p>, 'thermal80');
    });
    expect(shown).toEqual(['first', 'second on its roll length']);
  });

  it('rejects with the internal CommandError when print_window fails', async () => {
    invoke.mockRejectedValue({ code: 'internal', messageKey: 'errors.internal' });
    mount();
    let thrown: unknown;
    await asInBrowser(() => print(<p>x</p>, 'a4').catch((e: unknown) => void (thrown = e)));
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ code: 'internal' });
  });

  it.each([
    ['a4', '@page { size: 210mm 297mm; margin: 10mm; }', true],
    ['a4l', '@page { size: 297mm 210mm; margin: 8mm; }', true],
    ['a5', '@page { size: 148mm 210mm; margin: 8mm; }', true],
    ['a6', '@page { size: 105mm 148mm; margin: 5mm; }', true],
    ['sticker', '@page { size: 70mm 50mm; margin: 2mm; }', false],
    ['label', '@page { size: 50mm 30mm; margin: 1mm; }', false],
  ] as const)('prints %s on its fixed sheet, measured for pages: %s', async (size, rule, measured) => {
    const measure = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect');
    mount();
    await asInBrowser(() => print(<p>x</p>, size));
    const root = screen.getByTestId('print-root');
    expect(root.querySelector('style')?.textContent).toBe(rule);
    expect(root.dataset.measuring).toBeUndefined();
    // A printout that fits its sheet is printed as drawn.
    expect(root.dataset.pages).toBeUndefined();
    expect(measure.mock.calls.length > 0).toBe(measured);
    measure.mockRestore();
  });

  it('prints the roll on a page as long as the printout, measured as it will print', async () => {
    // 378 px is 100 mm; the page adds its 2 mm margins above and below.
    const seen: { measuring: string | undefined; style: string | null | undefined }[] = [];
    const measure = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      seen.push({ measuring: this.dataset.measuring, style: this.querySelector('style')?.textContent });
      return { height: 378.2 } as DOMRect;
    });
    mount();
    await asInBrowser(() => print(<p>receipt</p>, 'thermal80'));
    const root = screen.getByTestId('print-root');
    expect(root.querySelector('style')?.textContent).toBe('@page { size: 80mm 105mm; margin: 2mm 2.958mm; }');
    expect(root.dataset.lengthMm).toBe('105');
    expect(root.dataset.measuring).toBeUndefined();
    expect(seen).toHaveLength(1);
    expect(seen[0].measuring).toBe('');
    // The roll has no page until it is measured: the stylesheet lays the root out as it prints.
    expect(seen[0].style).toBe('');
    expect(invoke.mock.calls).toEqual([['print_window', {}]]);
    measure.mockRestore();
  });

  it('prints an unknown size with no @page rule', async () => {
    mount();
    await asInBrowser(() => print(<p>x</p>, 'poster' as never));
    expect(screen.getByTestId('print-root').querySelector('style')?.textContent).toBe('');
  });

  it('does nothing outside a provider', async () => {
    render(<Grab />);
    await expect(print(<p>x</p>, 'a4')).resolves.toBeUndefined();
    expect(screen.queryByTestId('print-root')).toBeNull();
    expect(invoke).not.toHaveBeenCalled();
  });
});
