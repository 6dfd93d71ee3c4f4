import { useImperativeHandle, useLayoutEffect, useRef, type ClipboardEvent, type KeyboardEvent, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { classNames } from '../../ui/classNames';
import { arrowFrom, backspaceInBox, firstEmptyBox, replacePin, typeIntoBox, type PinEdit } from './pinEditing';

export interface PinBoxesProps {
  /** 0 to 4 ASCII digits. */
  value: string;
  onChange: (value: string) => void;
  /** Called each time the value is set with four digits. */
  onComplete: (value: string) => void;
  invalid?: boolean;
  disabled?: boolean;
  label: string;
}

export interface PinBoxesHandle {
  /** Focuses the first empty box, or the last when all four hold a digit. */
  focus: () => void;
}

const boxes = [0, 1, 2, 3];

/** Four masked one-digit boxes that act as one PIN field: typing moves on, Backspace moves back, paste fills all. */
export function PinBoxes({
  ref,
  value,
  onChange,
  onComplete,
  invalid = false,
  disabled = false,
  label,
}: PinBoxesProps & { ref?: Ref<PinBoxesHandle> }) {
  const { t } = useTranslation();
  const inputs = useRef<(HTMLInputElement | null)[]>([]);
  // After an edit the focus moves once the new value is on screen: a box focused earlier would
  // still see the old value and send the focus back to the old first empty box.
  const focusAfterRender = useRef<number | null>(null);
  const focusBox = (box: number) => inputs.current[box]?.focus();

  useImperativeHandle(ref, () => ({ focus: () => focusBox(firstEmptyBox(value)) }), [value]);

  useLayoutEffect(() => {
    if (focusAfterRender.current === null) return;
    const box = focusAfterRender.current;
    focusAfterRender.current = null;
    focusBox(box);
  });

  const apply = (edit: PinEdit | null) => {
    if (!edit) return;
    if (edit.value === value) focusBox(edit.focus);
    else focusAfterRender.current = edit.focus;
    onChange(edit.value);
    if (edit.value.length === 4) onComplete(edit.value);
  };

  const onKeyDown = (box: number, e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Backspace') {
      e.preventDefault();
      apply(backspaceInBox(value, box));
    } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      e.preventDefault();
      focusBox(arrowFrom(value, box, e.key === 'ArrowLeft' ? 'left' : 'right'));
    }
  };

  const onPaste = (e: ClipboardEvent<HTMLInputElement>) => {
    e.preventDefault();
    apply(replacePin(e.clipboardData.getData('text')));
  };

  const onFocus = (box: number) => {
    if (box > value.length) focusBox(value.length);
    else if (box < value.length) inputs.current[box]?.select();
  };

  return (
    <div role="group" aria-label={label} dir="ltr" className="flex justify-center gap-3">
      {boxes.map((box) => (
        <input
          key={box}
          ref={(el) => {
            inputs.current[box] = el;
          }}
          type="password"
          inputMode="numeric"
          autoComplete="off"
          aria-label={t('login.pinDigit', { n: box + 1 })}
          aria-invalid={invalid ? 'true' : undefined}
          data-testid={`pin-box-${box + 1}`}
          disabled={disabled}
          // The four boxes are one field and one Tab stop, the box typing goes into: a Tab from it
          // moves on to the next control instead of into a later box, which would send it back.
          tabIndex={box === firstEmptyBox(value) ? 0 : -1}
          value={value[box] ?? ''}
          onChange={(e) => apply(typeIntoBox(value, box, e.target.value))}
          onKeyDown={(e) => onKeyDown(box, e)}
          onPaste={onPaste}
          onFocus={() => onFocus(box)}
          className={classNames(
            'h-16 w-16 rounded-lg border-2 bg-background text-center text-3xl font-semibold caret-transparent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50',
            invalid ? 'border-destructive' : value[box] ? 'border-primary/60' : 'border-input',
          )}
        />
      ))}
    </div>
  );
}
