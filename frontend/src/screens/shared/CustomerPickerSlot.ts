import type { ComponentType } from 'react';

/** What the counter hands the customer search dialog. */
export interface CustomerPickerProps {
  onPick: (customerId: number, vehicleId: number | null) => void;
  onWalkin: () => void;
  onClose: () => void;
}

export type CustomerPickerComponent = ComponentType<CustomerPickerProps>;
