import { useEffect, useRef, useState } from 'react';

import type { InvoiceDraft, PosLayout, VisitSummary } from '../../bridge/bindings.gen';

export interface CustomerStepsInput {
  layout: PosLayout;
  vehiclesOn: boolean;
  cart: InvoiceDraft;
  /** The visit summary of the cart's customer once it is in; null while it loads or without a customer. */
  visit: VisitSummary | null;
  onCart: (patch: Partial<InvoiceDraft>) => void;
  focusOdometer: () => void;
  focusItem: () => void;
  /** The focus is still where the counter put it; anywhere else the cashier has moved it on. */
  focusUntouched: () => boolean;
}

export interface CustomerSteps {
  /** A customer was just chosen: their details decide the vehicle and where the focus goes. */
  picked: (customerId: number) => void;
  /** A vehicle was chosen by hand after a new one was added: on to its odometer. */
  focusNext: () => void;
}

/**
 * What the counter does by itself once a chosen customer's details are in: a workshop takes the
 * customer's only vehicle, a chosen vehicle brings its usual change interval, and the focus moves
 * on to the odometer (or the items) so that the cashier keeps typing. The details come in after
 * a delay: a cashier who has moved the focus meanwhile keeps it.
 */
export function useCustomerSteps({
  layout,
  vehiclesOn,
  cart,
  visit,
  onCart,
  focusOdometer,
  focusItem,
  focusUntouched,
}: CustomerStepsInput): CustomerSteps {
  // Each ask for the next field's focus has a number; the effect moves the focus once per number,
  // when what it waits for has come in.
  const [focusAsked, setFocusAsked] = useState(0);
  const focusMoved = useRef(0);
  // The newly chosen customer whose details have not come in yet.
  const awaited = useRef<number | null>(null);
  // The vehicle whose interval was last considered: only a change of vehicle brings one.
  const seenVehicle = useRef<number | null>(null);

  const onlyVehicle =
    layout === 'service' && vehiclesOn && visit !== null && cart.vehicleId === null && visit.vehicles.length === 1 ? visit.vehicles[0] : null;
  const chosen = visit?.vehicles.find((v) => v.id === cart.vehicleId);

  useEffect(() => {
    if (visit === null || awaited.current !== visit.customer.id) return;
    awaited.current = null;
    if (onlyVehicle) onCart({ vehicleId: onlyVehicle.id });
  });

  useEffect(() => {
    if (cart.vehicleId === seenVehicle.current) return;
    if (cart.vehicleId !== null && !chosen) return;
    seenVehicle.current = cart.vehicleId;
    const usual = chosen?.data.intervalKm ?? null;
    if (usual !== null && cart.intervalKm === null) onCart({ intervalKm: usual });
  });

  useEffect(() => {
    if (focusAsked === focusMoved.current || (cart.customerId !== null && visit === null)) return;
    // A vehicle just added is not in the summary until it is read again.
    if (cart.vehicleId !== null && !chosen) return;
    const odometerShown = vehiclesOn && chosen !== undefined;
    if (!odometerShown && onlyVehicle) return;
    // After the event: a dialog that just closed hands the focus back to its opener first.
    const focusStep = odometerShown ? focusOdometer : focusItem;
    window.setTimeout(() => {
      if (focusUntouched()) focusStep();
    }, 0);
    focusMoved.current = focusAsked;
  }, [focusAsked, cart.customerId, cart.vehicleId, visit, chosen, vehiclesOn, onlyVehicle, focusOdometer, focusItem, focusUntouched]);

  return {
    picked: (customerId) => {
      awaited.current = customerId;
      setFocusAsked((n) => n + 1);
    },
    focusNext: () => setFocusAsked((n) => n + 1),
  };
}
