// Test support: the counter's context record (today, settings, payment types, staff, permissions).

import type { PosContext } from '../bridge/bindings.gen';
import { noPermissions } from './fakeBridge';
import { invoiceSettingsRecord } from './printSettings';

export function posContextRecord(over: Partial<PosContext> = {}): PosContext {
  return {
    today: '2026-10-09',
    settings: invoiceSettingsRecord(),
    additionalTextCaption: '',
    paymentTypes: [{ id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true }],
    freeServices: [],
    staff: [],
    gstRateBp: 1800,
    permissions: noPermissions,
    ...over,
  };
}
