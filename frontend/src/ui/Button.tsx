import { cva, type VariantProps } from 'class-variance-authority';
import { useState, type ButtonHTMLAttributes, type MouseEvent, type Ref } from 'react';

import { classNames } from './classNames';

export const buttonVariants = cva(
  'inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md font-medium transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 disabled:pointer-events-none disabled:opacity-50 aria-disabled:pointer-events-none aria-disabled:opacity-50',
  {
    variants: {
      variant: {
        default: 'bg-primary text-primary-foreground hover:bg-primary/90',
        destructive: 'bg-destructive text-destructive-foreground hover:bg-destructive/90',
        outline: 'border border-input bg-background hover:bg-accent',
        secondary: 'bg-secondary text-secondary-foreground hover:bg-secondary/80',
        ghost: 'hover:bg-accent',
        link: 'text-primary underline-offset-4 hover:underline',
      },
      size: {
        default: 'h-10 px-4 text-base',
        sm: 'h-9 px-3 text-sm',
        lg: 'h-12 px-6 text-lg',
        icon: 'h-10 w-10',
      },
    },
    defaultVariants: { variant: 'default', size: 'default' },
  },
);

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & VariantProps<typeof buttonVariants>;

/**
 * A button that never submits a form unless it says `type="submit"`.
 *
 * A button disabled while it has the focus (pressed, it waits for its work) would drop the focus
 * to the page's body, and a dialog it opened meanwhile could not give it back. Such a button
 * keeps the focus instead: until it is enabled again it is only marked disabled, and ignores
 * presses.
 */
export function Button({
  ref,
  variant,
  size,
  type = 'button',
  className,
  disabled = false,
  onClick,
  onFocus,
  onBlur,
  ...rest
}: ButtonProps & { ref?: Ref<HTMLButtonElement> }) {
  const [focused, setFocused] = useState(false);
  const [wasDisabled, setWasDisabled] = useState(disabled);
  const [keepsFocus, setKeepsFocus] = useState(false);
  if (disabled !== wasDisabled) {
    setWasDisabled(disabled);
    setKeepsFocus(disabled && focused);
  }
  const markedOnly = disabled && keepsFocus;

  const press = (e: MouseEvent<HTMLButtonElement>) => {
    // Also keeps a submit button's form from submitting.
    if (markedOnly) return e.preventDefault();
    onClick?.(e);
  };

  return (
    <button
      ref={ref}
      type={type}
      className={classNames(buttonVariants({ variant, size }), className)}
      disabled={disabled && !markedOnly}
      aria-disabled={markedOnly || undefined}
      onClick={press}
      onFocus={(e) => {
        setFocused(true);
        onFocus?.(e);
      }}
      onBlur={(e) => {
        setFocused(false);
        onBlur?.(e);
      }}
      {...rest}
    />
  );
}
