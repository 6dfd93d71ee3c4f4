import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useContext, type ComponentPropsWithoutRef, type ComponentRef, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { classNames } from './classNames';
import { DialogOpenerContext } from './Dialog';
import { returnFocusFromDialog } from './dialogFocus';

export type DialogContentProps = ComponentPropsWithoutRef<typeof DialogPrimitive.Content>;

/**
 * The dialog's overlay and panel, portalled to the end of the body; widen it through `className`.
 * On closing, the focus goes back to the control that opened the dialog (or, where that is gone,
 * to the screen's first field), unless `onCloseAutoFocus` prevents that and puts it somewhere itself.
 */
export function DialogContent({
  ref,
  className,
  children,
  onCloseAutoFocus,
  ...rest
}: DialogContentProps & { ref?: Ref<ComponentRef<typeof DialogPrimitive.Content>> }) {
  const { t } = useTranslation();
  const opener = useContext(DialogOpenerContext);

  const returnFocus = (event: Event) => {
    onCloseAutoFocus?.(event);
    if (event.defaultPrevented) return;
    event.preventDefault();
    returnFocusFromDialog(opener);
  };

  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
      <DialogPrimitive.Content
        ref={ref}
        className={classNames(
          'fixed left-1/2 top-1/2 z-50 grid w-full max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 rounded-lg border bg-background p-6 shadow-lg',
          className,
        )}
        onCloseAutoFocus={returnFocus}
        {...rest}
      >
        {children}
        <DialogPrimitive.Close className="absolute end-4 top-4 rounded-sm opacity-70 hover:opacity-100">
          <X size={20} aria-hidden="true" />
          <span className="sr-only">{t('common.close')}</span>
        </DialogPrimitive.Close>
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}
