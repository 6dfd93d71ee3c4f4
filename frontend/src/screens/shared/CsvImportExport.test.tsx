// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { api } from '../../bridge/api';
import type { ImportPreview } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, type Handlers } from '../../testing/fakeBridge';
import { CsvImportExport } from './CsvImportExport';
import { productCsvColumns } from '../products/productCsvColumns';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__TDM_IPC__;
});

const clean: ImportPreview = { rows: 3, created: 2, updated: 1, vehicles: 0, issues: [] };

function open(handlers: Handlers) {
  const invoke = installBridge(handlers);
  const onImported = vi.fn();
  renderWithCache(
    <CsvImportExport
      name="products"
      columns={productCsvColumns}
      canExport
      canImport
      exportFile={(path) => api.exportProducts(path)}
      previewImport={(path) => api.previewProductImport(path)}
      importFile={(path) => api.importProducts(path)}
      onImported={onImported}
    />,
  );
  return { invoke, onImported };
}

const notice = () => screen.queryByTestId('csv-notice');

describe('CsvImportExport', () => {
  it("proposes the kind and today's UTC date as the file name and reports the rows written", async () => {
    vi.useFakeTimers({ now: new Date('2026-10-09T22:30:00Z'), shouldAdvanceTime: true });
    const { invoke } = open({ shell_save_dialog: () => '/home/ali/p.csv', export_products: () => 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV…' }));
    await waitFor(() => expect(notice()?.textContent).toBe('1 row saved to /home/ali/p.csv'));
    expect(callsOf(invoke, 'shell_save_dialog')).toEqual([
      { options: { defaultPath: 'products-2026-10-09.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } },
    ]);
    expect(callsOf(invoke, 'export_products')).toEqual([{ path: '/home/ali/p.csv' }]);
  });

  it('does nothing when the save dialog is cancelled', async () => {
    const { invoke } = open({ shell_save_dialog: () => null, export_products: () => 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV…' }));
    await waitFor(() => expect(callsOf(invoke, 'shell_save_dialog')).toHaveLength(1));
    expect(callsOf(invoke, 'export_products')).toHaveLength(0);
    expect(notice()).toBeNull();
  });

  it('lists the problems of a file line by line and keeps Import disabled', async () => {
    const preview: ImportPreview = { ...clean, issues: [{ line: 3, column: 'retail_price', messageKey: 'errors.importMoney' }] };
    const { invoke } = open({ shell_open_dialog: () => '/tmp/p.csv', preview_product_import: () => preview });
    fireEvent.click(screen.getByRole('button', { name: 'Import CSV…' }));
    const dialog = await screen.findByRole('dialog');
    expect(callsOf(invoke, 'shell_open_dialog')).toEqual([
      { options: { directory: false, multiple: false, filters: [{ name: 'CSV', extensions: ['csv', 'txt'] }] } },
    ]);
    expect(within(dialog).getByTestId('csv-summary').textContent).toBe('3 rows: 2 new, 1 updated');
    expect(within(dialog).getByTestId('csv-issues').textContent).toMatch(/^Fix these lines in the file, then try again:Line 3, retail_price: \S/);
    expect(within(dialog).getByText(`Columns: ${productCsvColumns.join(', ')}`)).toBeTruthy();
    expect((within(dialog).getByRole('button', { name: 'Import' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('keeps Import disabled for a file with no rows', async () => {
    open({ shell_open_dialog: () => '/tmp/p.csv', preview_product_import: () => ({ ...clean, rows: 0, created: 0, updated: 0 }) });
    fireEvent.click(screen.getByRole('button', { name: 'Import CSV…' }));
    const button = within(await screen.findByRole('dialog')).getByRole('button', { name: 'Import' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
  });

  it('imports a clean file, closes the preview, reports what was done and lets the caller refresh', async () => {
    const { invoke, onImported } = open({ shell_open_dialog: () => '/tmp/p.csv', preview_product_import: () => clean, import_products: () => clean });
    fireEvent.click(screen.getByRole('button', { name: 'Import CSV…' }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Import' }));
    await waitFor(() => expect(notice()?.textContent).toBe('Imported: 2 new, 1 updated.'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(callsOf(invoke, 'import_products')).toEqual([{ path: '/tmp/p.csv' }]);
    expect(onImported).toHaveBeenCalledTimes(1);
  });

  it('keeps the preview open with the reason when the import is refused', async () => {
    const { onImported } = open({
      shell_open_dialog: () => '/tmp/p.csv',
      preview_product_import: () => clean,
      import_products: () => {
        throw refusal('validation', 'errors.importHasErrors');
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Import CSV…' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Import' }));
    expect(await within(dialog).findByText('The file has problems. Check it again and fix the listed lines.')).toBeTruthy();
    expect(onImported).not.toHaveBeenCalled();
    expect(notice()).toBeNull();
  });

  it('shows a refused file as a destructive notice without a preview', async () => {
    open({
      shell_open_dialog: () => '/tmp/p.pdf',
      preview_product_import: () => {
        throw refusal('validation', 'errors.importFile');
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Import CSV…' }));
    await waitFor(() => expect(notice()?.textContent).toBe('Choose a .csv file (up to 50 MB).'));
    expect(notice()?.className).toContain('text-destructive');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
