import { buttonVariants } from './Button';
import { classNames } from './classNames';

/**
 * The look of a label that stands as the button of the file box inside it. The keyboard reaches
 * the box, not the label, so the label shows the ring while the box has the keyboard's focus.
 */
export function filePickerClass(invalid: boolean): string {
  return classNames(
    buttonVariants({ variant: 'outline' }),
    'relative cursor-pointer has-[:focus-visible]:ring-2 has-[:focus-visible]:ring-ring has-[:focus-visible]:ring-offset-2',
    invalid && 'border-destructive',
  );
}

/**
 * The file box inside such a label: unseen, and as large as its button with a margin for the
 * ring, so that a focus moved to it scrolls the whole button and its ring into view (a box of one
 * pixel left the button half out of the window). Placed against its button, not against the
 * page, where it would lengthen the page.
 */
export const filePickerInputClass = 'absolute inset-0 h-full w-full scroll-m-2 cursor-pointer opacity-0';
