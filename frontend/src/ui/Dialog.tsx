import * as DialogPrimitive from '@radix-ui/react-dialog';
import { createContext, useState, type ReactNode } from 'react';

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children: ReactNode;
}

/** The element that had the focus as the open dialog opened; `DialogContent` gives it back. */
export const DialogOpenerContext = createContext<Element | null>(null);

/**
 * A modal dialog, always controlled by its screen. Escape, a main-button press on the overlay
 * and the close button call `onOpenChange(false)`; a right-button or Ctrl press outside does not.
 * When it closes, the focus goes back to the control that opened it.
 */
export function Dialog({ open, onOpenChange, children }: DialogProps) {
  // Read while rendering the opening, before a field inside the dialog takes the focus.
  const [opener, setOpener] = useState<Element | null>(() => (open ? document.activeElement : null));
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setOpener(document.activeElement);
  }
  return (
    <DialogOpenerContext.Provider value={opener}>
      <DialogPrimitive.Root open={open} onOpenChange={onOpenChange} modal>
        {children}
      </DialogPrimitive.Root>
    </DialogOpenerContext.Provider>
  );
}
