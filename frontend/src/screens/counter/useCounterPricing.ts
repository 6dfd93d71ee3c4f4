import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';

import type { InvoiceDraft, InvoicePreview, Vehicle, VisitSummary } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import type { CounterDraft } from './useCounterDraft';
import { sendDraft } from './sendDraft';
import { usePreview } from './usePreview';

export interface CounterPricing {
  /** The bill as the preview, the save and the correction send it. */
  draft: InvoiceDraft;
  preview: InvoicePreview | null;
  previewLoading: boolean;
  previewError: unknown;
  /** The chosen customer's visit summary once it is in; null for a walk-in or while it loads. */
  visit: VisitSummary | null;
  chosenVehicle: Vehicle | undefined;
  /** The chosen vehicle's type, which prices packages; null without a vehicle. */
  vehicleType: string | null;
  /** After a save: price the next bill afresh even when it equals one priced before. */
  reprice: () => void;
}

/**
 * What the native side says about the bill: its figures, asked for once typing pauses, and the
 * chosen customer's visit summary (their vehicles, balance and memberships), which the figures
 * and the lines depend on.
 */
export function useCounterPricing(bill: CounterDraft): CounterPricing {
  const { cart } = bill;
  const [nonce, setNonce] = useState(0);
  const draft = sendDraft(cart, bill.split, bill.tendered, bill.exchange?.valuePaisa ?? 0);
  const { preview, loading, error } = usePreview(draft, bill.correction?.id ?? null, nonce);
  const visitQuery = useQuery({
    ...queries.visitSummary(cart.customerId ?? 0, cart.vehicleId),
    enabled: cart.customerId !== null,
    // Another vehicle of the same customer keeps the section on screen while its summary loads.
    placeholderData: (previous: VisitSummary | undefined) => (previous?.customer.id === cart.customerId ? previous : undefined),
  });
  const visit = cart.customerId !== null && visitQuery.data?.customer.id === cart.customerId ? visitQuery.data : null;
  const chosenVehicle = visit?.vehicles.find((v) => v.id === cart.vehicleId);
  return {
    draft,
    preview,
    previewLoading: loading,
    previewError: error,
    visit,
    chosenVehicle,
    vehicleType: chosenVehicle?.data.vehicleType ?? null,
    reprice: () => setNonce((n) => n + 1),
  };
}
