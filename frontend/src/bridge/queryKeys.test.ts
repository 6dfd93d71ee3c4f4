import { QueryObserver } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';

import { CommandError } from './CommandError';
import { createQueryClient } from './queryClient';
import { queryKeys } from './queryKeys';

const sample = (factory: unknown): readonly unknown[] =>
  typeof factory === 'function' ? (factory as (...a: unknown[]) => readonly unknown[])(1, 2, 3) : (factory as readonly unknown[]);

describe('queryKeys', () => {
  it('starts every key with its own name, so a one-element key is its prefix', () => {
    for (const [name, factory] of Object.entries(queryKeys)) {
      expect(sample(factory)[0], name).toBe(name);
    }
  });

  it('appends the parameters in order', () => {
    expect(queryKeys.suppliers('ali', true)).toEqual(['suppliers', 'ali', true]);
    expect(queryKeys.visitSummary(4, null)).toEqual(['visitSummary', 4, null]);
    expect(queryKeys.report('sales', { dateFrom: '2026-10-01' })).toEqual(['report', 'sales', { dateFrom: '2026-10-01' }]);
  });

  it('invalidates by prefix: every filter of a family, and nothing of a family that only shares letters', async () => {
    const client = createQueryClient();
    const keys = [
      queryKeys.customers({ q: 'ali', limit: 100 }),
      queryKeys.customers({ q: '', limit: 200 }),
      queryKeys.customer(1),
      queryKeys.customerAccount(1),
    ];
    for (const key of keys) client.setQueryData(key, 'cached');
    await client.invalidateQueries({ queryKey: ['customers'] });
    expect(keys.map((key) => client.getQueryState(key)?.isInvalidated)).toEqual([true, true, false, false]);
  });
});

describe('queryClient', () => {
  it('does not retry, serves results for 30 s and ignores window focus', () => {
    const options = createQueryClient().getDefaultOptions();
    expect(options.queries).toMatchObject({ retry: 0, refetchOnWindowFocus: false, staleTime: 30_000 });
    expect(options.mutations).toMatchObject({ retry: 0 });
  });

  it.each([
    ['session_expired', 1],
    ['not_authenticated', 1],
    ['forbidden', 0],
  ])('a query failing with %s reloads the status %d time(s) and stays failed', async (code, reloads) => {
    const client = createQueryClient();
    const appStatus = vi.fn().mockResolvedValue({ session: null });
    // a mounted status query, as the application root keeps one
    const unsubscribe = new QueryObserver(client, { queryKey: queryKeys.appStatus, queryFn: appStatus }).subscribe(() => undefined);
    await vi.waitFor(() => expect(appStatus).toHaveBeenCalledTimes(1));

    const failing = vi.fn().mockRejectedValue(new CommandError(code, `errors.${code}`));
    await client.fetchQuery({ queryKey: queryKeys.users, queryFn: failing }).catch(() => undefined);
    // The reload starts as the failure is handled; once nothing is fetching, every reload has been asked for.
    await vi.waitFor(() => expect(client.isFetching()).toBe(0));
    expect(appStatus).toHaveBeenCalledTimes(1 + reloads);
    unsubscribe();

    expect(failing).toHaveBeenCalledTimes(1);
    expect(client.getQueryState(queryKeys.users)?.status).toBe('error');
  });

  it('a mutation failing with a session error reloads the status too', async () => {
    const client = createQueryClient();
    const spy = vi.spyOn(client, 'invalidateQueries');
    await client
      .getMutationCache()
      .build(client, { mutationFn: () => Promise.reject(new CommandError('session_expired', 'errors.sessionExpired')) })
      .execute(undefined)
      .catch(() => undefined);
    expect(spy).toHaveBeenCalledWith({ queryKey: ['appStatus'] });
  });
});
