import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { api } from './api';
import { commands } from './bindings.gen';
import { CommandError } from './CommandError';
import { invokeCommand } from './invoke';
import { callCommand, isSessionError, unwrap } from './result';

type Invoke = (name: string, args: object) => Promise<unknown>;

let invoke: ReturnType<typeof vi.fn<Invoke>>;

beforeEach(() => {
  invoke = vi.fn<Invoke>();
  vi.stubGlobal('window', { __TDM_IPC__: { invoke } });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('invokeCommand', () => {
  it('sends an empty argument object for a command without arguments', async () => {
    invoke.mockResolvedValue({ ok: true });
    await expect(commands.appStatus()).resolves.toEqual({ status: 'ok', data: { ok: true } });
    expect(invoke).toHaveBeenCalledWith('app_status', {});
  });

  it('maps positional arguments to the command table keys strictly by position', async () => {
    invoke.mockResolvedValue(null);
    await api.getProduct(7);
    await api.saveBrand(null, 'Shell', true);
    await api.stockLog(3, null, 100, 0);
    expect(invoke.mock.calls).toEqual([
      ['get_product', { id: 7 }],
      ['save_brand', { id: null, name: 'Shell', isActive: true }],
      ['stock_log', { variantId: 3, warehouseId: null, limit: 100, offset: 0 }],
    ]);
  });

  it('rejects with an Error when the window has no bridge', async () => {
    vi.stubGlobal('window', {});
    await expect(invokeCommand('app_status')).rejects.toBeInstanceOf(Error);
  });
});

describe('bindings and unwrap', () => {
  // legend: what the shell rejects with, the binding's answer or throw, then what unwrap throws
  it('answers a tagged error for an error record and unwrap throws its code and key', async () => {
    invoke.mockRejectedValue({ code: 'forbidden', messageKey: 'errors.forbidden' });
    await expect(callCommand('delete_product', { id: 1, reason: 'dup' })).resolves.toEqual({
      status: 'error',
      error: { code: 'forbidden', messageKey: 'errors.forbidden' },
    });
    const thrown = await api.deleteProduct(1, 'dup').catch((e: unknown) => e);
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ name: 'CommandError', code: 'forbidden', messageKey: 'errors.forbidden', message: 'errors.forbidden' });
    expect(console.error).not.toHaveBeenCalled();
  });

  it.each<[string, unknown]>([
    ['a plain string', 'cannot decode arguments'],
    ['a record without a message key', { code: 'validation' }],
    ['null', null],
  ])('turns a rejection with %s into an internal error', async (_, value) => {
    invoke.mockRejectedValue(value);
    await expect(api.listUsers()).rejects.toMatchObject({ code: 'internal', messageKey: 'errors.internal' });
    expect(console.error).toHaveBeenCalled();
  });

  it("reads the closing program's refusal as the program closed, with a text of its own", async () => {
    invoke.mockRejectedValue('the program is closing');
    await expect(api.listUsers()).rejects.toMatchObject({ code: 'program_closed', messageKey: 'errors.programClosed' });
  });

  it('throws a fault of the page or shell on from the binding, and unwrap logs it as internal', async () => {
    const fault = new TypeError('bridge gone');
    invoke.mockRejectedValue(fault);
    await expect(commands.listUsers()).rejects.toBe(fault);
    await expect(unwrap(commands.listUsers())).rejects.toMatchObject({ code: 'internal', messageKey: 'errors.internal' });
    expect(console.error).toHaveBeenCalledWith(fault);
  });

  it('gives every binding its wrapper of the same name', () => {
    expect(Object.keys(api)).toEqual(Object.keys(commands));
  });
});

describe('isSessionError', () => {
  it.each<[unknown, boolean]>([
    [new CommandError('not_authenticated', 'errors.notAuthenticated'), true],
    [new CommandError('session_expired', 'errors.sessionExpired'), true],
    [new CommandError('forbidden', 'errors.forbidden'), false],
    [{ code: 'session_expired', messageKey: 'errors.sessionExpired' }, false],
    [new Error('session_expired'), false],
  ])('%o -> %s', (value, expected) => {
    expect(isSessionError(value)).toBe(expected);
  });
});
