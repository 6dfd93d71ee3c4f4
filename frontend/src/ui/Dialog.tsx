import * as DialogPrimitive from '@radix-ui/react-dialog';
import type { ReactNode } from 'react';

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children: ReactNode;
}

/**
 * A modal dialog, always controlled by its screen. Escape, a main-button press on the overlay
 * and the close button call `onOpenChange(false)`; a right-button or Ctrl press outside does not.
 */
export function Dialog({ open, onOpenChange, children }: DialogProps) {
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange} modal>
      {children}
    </DialogPrimitive.Root>
  );
}
