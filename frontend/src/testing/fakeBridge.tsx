// Test support: a bridge that answers commands from a table of handlers, and rendering inside a
// fresh query cache. A handler that throws answers with that value as the command's failure.
// Each handler is typed from the generated bindings: it takes its command's argument object and
// answers its command's answer, so a fake that answers a shape the native side never gives does
// not compile.

import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import { vi } from 'vitest';

import type { AppStatus, CommandSignatures, Permissions, ShellCallSignatures, UserPublic } from '../bridge/bindings.gen';
import { createQueryClient } from '../bridge/queryClient';
import { regionalDefaults } from '../i18n/regional';

/** Every name the page sends through the invoke facility: the commands and the shell calls. */
type Signatures = CommandSignatures & ShellCallSignatures;
export type CallName = keyof Signatures;

/** The fake of one call: its argument object in, its answer (or a promise of it) out. */
export type Handler<N extends CallName> = (args: Signatures[N]['args']) => Signatures[N]['answer'] | Promise<Signatures[N]['answer']>;

/** The fakes of a test, by call name; a call without one fails as an internal fault. */
export type Handlers = { [N in CallName]?: Handler<N> };

/** Installs `window.__TDM_IPC__`; answers its invoke mock so tests can read the calls. */
export function installBridge(handlers: Handlers) {
  const invoke = vi.fn(async (name: string, args: object) => {
    const handler = (handlers as Record<string, ((args: object) => unknown) | undefined>)[name];
    if (!handler) throw { code: 'internal', messageKey: 'errors.internal' };
    return handler(args);
  });
  window.__TDM_IPC__ = { invoke };
  return invoke;
}

/** The arguments of every call of one command, in order. */
export function callsOf(invoke: ReturnType<typeof installBridge>, name: CallName): Record<string, unknown>[] {
  return invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args as Record<string, unknown>);
}

export function renderWithCache(ui: ReactElement) {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, ...render(ui, { wrapper }) };
}

export const refusal = (code: string, messageKey: string) => ({ code, messageKey });

export function user(id: number, name: string, role: UserPublic['role'] = 'cashier', authKind: UserPublic['authKind'] = 'pin'): UserPublic {
  return { id, name, username: name.toLowerCase().replace(/\s+/g, '.'), role, authKind };
}

export const noPermissions: Permissions = {
  canAddInventory: false,
  canEditInvoice: false,
  canDeleteInvoice: false,
  canDeleteSupplier: false,
  canSeeAnalytics: false,
  canSeeExpenses: false,
  canSeeReports: false,
  canEditExpense: false,
  canDeleteExpense: false,
  canDownloadProducts: false,
  canDownloadSales: false,
  canDownloadPurchases: false,
  showDashboardGraphs: false,
  showDashboardStats: false,
  maxDiscountKind: 'none',
  maxDiscountValue: 0,
};

/** A set-up shop with one owner and nobody signed in; tests override what they need. */
export function statusRecord(over: Partial<AppStatus> = {}): AppStatus {
  return {
    setupComplete: true,
    shopName: 'Ali Autos',
    branchName: '',
    industry: 'oil_change',
    layout: 'service',
    startScreen: 'pos',
    modules: ['vehicles'],
    productFields: [],
    customerFields: [],
    idleLockMinutes: 10,
    users: [user(1, 'Imran Khan', 'admin')],
    clock: { state: 'ok', now: '2026-10-09T08:15:00.000Z', lastSeen: null, minutesBehind: 0, daysAhead: 0 },
    session: null,
    permissions: null,
    fontScalePct: 100,
    appVersion: '1.0.3',
    region: regionalDefaults,
    restoreSetAside: null,
    ...over,
  };
}
