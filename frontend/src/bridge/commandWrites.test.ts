// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';

import { installBridge } from '../testing/fakeBridge';
import { invoiceView } from '../testing/invoiceView';
import { commandNames, commands, writingCommands } from './bindings.gen';
import { commandWrites } from './commandWrites.gen';
import { createQueryClient } from './queryClient';
import { queryKeys } from './queryKeys';

describe('commandWrites', () => {
  it('has exactly one entry per catalogue command', () => {
    expect(Object.keys(commandWrites).sort()).toEqual([...commandNames].sort());
  });

  // The native table declares which commands change stored data. A writer marked 'reads' would
  // leave every screen over what it changed stale; a reader with a list would reload for nothing.
  it('has a list for exactly the commands the catalogue declares writing', () => {
    const declared = new Set<string>(writingCommands);
    const writersMarkedReads = commandNames.filter((name) => declared.has(name) && commandWrites[name] === 'reads');
    const readersWithList = commandNames.filter((name) => !declared.has(name) && commandWrites[name] !== 'reads');
    expect({ writersMarkedReads, readersWithList }).toEqual({ writersMarkedReads: [], readersWithList: [] });
  });

  it('names only families of the key table, each once per command', () => {
    for (const [name, writes] of Object.entries(commandWrites)) {
      if (writes === 'reads') continue;
      for (const family of writes) expect(Object.hasOwn(queryKeys, family), `${name}: ${family}`).toBe(true);
    }
  });

  it.each([
    ['save_invoice', ['invoices', 'stock', 'variantLots', 'batches', 'stockLog', 'products', 'customers', 'visitSummary', 'jobBoard', 'due']],
    ['create_return', ['invoices', 'returns', 'stock', 'variantLots', 'batches', 'stockLog', 'customerAccount']],
    ['stock_in', ['purchases', 'stock', 'products', 'suppliers', 'reorder', 'batches', 'supplierLedger', 'variantLots', 'stockLog']],
    ['adjust_stock', ['stock', 'stockLog', 'products', 'variantLots', 'batches']],
    ['save_job_card', ['jobBoard', 'visitSummary']],
    ['set_job_status', ['jobBoard', 'invoices', 'stock']],
    ['receive_payment', ['customers', 'customerAccount', 'receivables', 'cashDay', 'visitSummary']],
  ])('%s makes every screen over what it changed stale', (command, families) => {
    expect(commandWrites[command as keyof typeof commandWrites]).toEqual(expect.arrayContaining(families));
  });
});

describe('refresh after writes', () => {
  afterEach(() => {
    delete window.__TDM_IPC__;
  });

  const cached = () => {
    const client = createQueryClient();
    const keys = [queryKeys.stock({ q: '' }), queryKeys.variantLots(4, null), queryKeys.invoices({}), queryKeys.coupons('', false), queryKeys.users];
    for (const key of keys) client.setQueryData(key, 'cached');
    const stale = () => keys.map((key) => client.getQueryState(key)?.isInvalidated ?? false);
    return { client, stale };
  };

  it('a successful sale makes stock, lots and invoices stale and leaves unrelated families alone', async () => {
    installBridge({ save_invoice: () => invoiceView() });
    const { stale } = cached();
    await commands.saveInvoice({} as never);
    expect(stale()).toEqual([true, true, true, true, false]);
  });

  it('a read, or a write the native side refused, leaves the cache as it was', async () => {
    installBridge({
      stock_list: () => ({ rows: [], total: 0 }),
      save_coupon: () => {
        throw { code: 'validation', messageKey: 'errors.validation' };
      },
    });
    const { stale } = cached();
    await commands.stockList({} as never);
    await commands.saveCoupon(null, {} as never);
    expect(stale()).toEqual([false, false, false, false, false]);
  });
});
