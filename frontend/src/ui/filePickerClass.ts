import { buttonVariants } from './Button';
import { classNames } from './classNames';

/**
 * The look of a label that stands as the button of the visually hidden file box inside it. The
 * keyboard reaches the box, not the label, so the label shows the ring while the box has the
 * keyboard's focus. Relative: the hidden box is placed against its button, not against the page,
 * where it would lengthen the page and let the whole window scroll.
 */
export function filePickerClass(invalid: boolean): string {
  return classNames(
    buttonVariants({ variant: 'outline' }),
    'relative cursor-pointer has-[:focus-visible]:ring-2 has-[:focus-visible]:ring-ring has-[:focus-visible]:ring-offset-2',
    invalid && 'border-destructive',
  );
}
