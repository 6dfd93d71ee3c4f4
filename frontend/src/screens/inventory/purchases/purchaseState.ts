// What a purchase in a given state offers, and the figures its dialog and list show.

import type { PoItemView, PoRow, PoView } from '../../../bridge/bindings.gen';

export const poStatuses = ['draft', 'ordered', 'partial', 'received', 'cancelled'] as const;

type Tone = 'success' | 'neutral' | 'warning';

export function statusTone(status: string): Tone {
  if (status === 'received') return 'success';
  if (status === 'cancelled') return 'neutral';
  return 'warning';
}

const goodsCame = (status: string) => status === 'received' || status === 'partial';

/** The list's total: what is owed for goods that came, else what was ordered. */
export function rowTotal(row: Pick<PoRow, 'status' | 'totalPaisa' | 'payablePaisa'>): number {
  return goodsCame(row.status) ? row.payablePaisa : row.totalPaisa;
}

export function duePaisa(po: Pick<PoRow, 'payablePaisa' | 'paidPaisa'>): number {
  return Math.max(0, po.payablePaisa - po.paidPaisa);
}

type PoState = Pick<PoView, 'status' | 'deletedAt' | 'supplierId' | 'payablePaisa' | 'paidPaisa' | 'items'>;

export function isReceivable(po: Pick<PoView, 'status' | 'deletedAt'>): boolean {
  return po.deletedAt === null && (po.status === 'draft' || po.status === 'ordered' || po.status === 'partial');
}

export interface PoActions {
  edit: boolean;
  cancel: boolean;
  labels: boolean;
  remove: boolean;
  /** The money box: receiving, or paying what is due. */
  moneyBox: boolean;
  receive: boolean;
  payNow: boolean;
}

export function poActions(po: PoState): PoActions {
  const live = po.deletedAt === null;
  const open = live && (po.status === 'draft' || po.status === 'ordered');
  const receivable = isReceivable(po);
  const owes = live && po.supplierId !== null && duePaisa(po) > 0;
  return {
    edit: open,
    cancel: open,
    labels: po.items.some((i) => i.qtyReceivedMilli > 0),
    remove: live && goodsCame(po.status),
    moneyBox: receivable || owes,
    receive: receivable,
    payNow: po.supplierId !== null,
  };
}

export function remainingMilli(item: Pick<PoItemView, 'qtyOrderedMilli' | 'qtyReceivedMilli'>): number {
  return Math.max(0, item.qtyOrderedMilli - item.qtyReceivedMilli);
}

const MAX_LABELS = 500;

/** One variant id per received base unit: at most 500 per item and 500 in all. */
export function labelVariantIds(items: readonly Pick<PoItemView, 'variantId' | 'qtyReceivedMilli' | 'factorMilli'>[]): number[] {
  const ids: number[] = [];
  for (const item of items) {
    const units = Number((BigInt(item.qtyReceivedMilli) * BigInt(item.factorMilli) + 500_000n) / 1_000_000n);
    const copies = Math.min(units, MAX_LABELS, MAX_LABELS - ids.length);
    for (let i = 0; i < copies; i++) ids.push(item.variantId);
  }
  return ids;
}
