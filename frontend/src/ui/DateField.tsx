import { CalendarDays } from 'lucide-react';
import { useCallback, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { formatDate } from '../i18n/dates';
import { currentRegional } from '../i18n/regional';
import { classNames } from './classNames';
import { DateFieldPopup } from './DateFieldPopup';
import { ErrorLine } from './ErrorLine';
import { useFaultRow } from './faultRow';
import { addDays, addMonths, calendarDateOf, isoOf, readDateText, todayIn, type CalendarDate } from './dateText';
import { useFieldDescription } from './fieldDescription';
import { Input } from './Input';

export interface DateFieldProps {
  /** Ties a `Field`'s label to the box; the box's own error line is this id followed by "-date-error". */
  id?: string;
  /** "YYYY-MM-DD", or "" for no date. */
  value: string;
  /** Called with each date the box comes to read: "YYYY-MM-DD", or "" once it is emptied. */
  onChange: (iso: string) => void;
  /** The first and last dates allowed ("YYYY-MM-DD"): the calendar offers only those, the keys stop at them, a typed date outside is refused. */
  min?: string;
  max?: string;
  disabled?: boolean;
  required?: boolean;
  className?: string;
  'aria-label'?: string;
  'data-testid'?: string;
}

const within = (iso: string, min?: string, max?: string) => (!min || iso >= min) && (!max || iso <= max);

/** What is wrong with the box's text, for its error line. */
type Fault = 'date' | 'range' | null;

/**
 * A business date in the shop's own format, typed (with or without separators) or picked from a
 * small calendar (Alt+Arrow down or the button opens it). Arrow up and down move the date by a
 * day, Page up and down by a month, stopping at the limits. A text that is no date of the calendar,
 * a date outside the limits (or an empty box that is required) is marked with an error line when
 * the box is left; the text stays as typed and the caller's date as it was. A date set from outside while a date is being typed (a list's first answer landing)
 * leaves the typing alone; in a box with the focus it comes selected, so typing goes over it.
 */
export function DateField({
  ref,
  id,
  value,
  onChange,
  min,
  max,
  disabled,
  required,
  className,
  'aria-label': ariaLabel,
  'data-testid': testId,
}: DateFieldProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const { dateFormat, timezone } = currentRegional();
  const fieldLine = useFieldDescription();
  const [text, setText] = useState(() => formatDate(value));
  const [shownValue, setShownValue] = useState(value);
  const [fault, setFault] = useState<Fault>(null);
  const [open, setOpen] = useState(false);
  const [focused, setFocused] = useState(false);
  // Bumped when a date set from outside replaces the text of the focused box: the text is selected.
  const [shownWhileFocused, setShownWhileFocused] = useState(0);
  const ownId = useId();
  const toggle = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLInputElement | null>(null);
  const setBox = useCallback(
    (node: HTMLInputElement | null) => {
      box.current = node;
      if (typeof ref === 'function') ref(node);
      else if (ref) ref.current = node;
    },
    [ref],
  );

  const accepted = (iso: string | null): iso is string => iso !== null && (iso === '' ? !required : within(iso, min, max));
  const faultOf = (iso: string | null): Fault => (accepted(iso) ? null : iso ? 'range' : 'date');

  // A date set from outside replaces the text, unless the text already reads as that date or is
  // a date still being typed.
  if (value !== shownValue) {
    setShownValue(value);
    const read = readDateText(text, dateFormat);
    const typing = focused && !accepted(read);
    if (!typing && read !== value) {
      setText(formatDate(value));
      setFault(null);
      if (focused) setShownWhileFocused((n) => n + 1);
    }
  }

  useLayoutEffect(() => {
    if (shownWhileFocused > 0 && document.activeElement === box.current) box.current?.select();
  }, [shownWhileFocused]);

  const type = (typed: string) => {
    setText(typed);
    const iso = readDateText(typed, dateFormat);
    if (accepted(iso)) {
      setFault(null);
      if (iso !== value) onChange(iso);
    }
  };

  /** Leaving the box shows the screen's date in the shop's format, or marks what is wrong with the text. */
  const settle = () => {
    const wrong = faultOf(readDateText(text, dateFormat));
    if (wrong === null) setText(formatDate(value));
    setFault(wrong);
  };

  const choose = (date: CalendarDate) => {
    const iso = isoOf(date);
    if (!within(iso, min, max)) return;
    setText(formatDate(iso));
    setFault(null);
    if (iso !== value) onChange(iso);
  };

  // A key step past a limit lands on the limit.
  const clamped = (date: CalendarDate): CalendarDate => {
    const iso = isoOf(date);
    const limit = min && iso < min ? min : max && iso > max ? max : null;
    return limit === null ? date : (calendarDateOf(limit) ?? date);
  };

  const start = (): CalendarDate => calendarDateOf(value) ?? todayIn(timezone);

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const step: Record<string, (d: CalendarDate) => CalendarDate> = {
      ArrowUp: (d) => addDays(d, 1),
      ArrowDown: (d) => addDays(d, -1),
      PageUp: (d) => addMonths(d, 1),
      PageDown: (d) => addMonths(d, -1),
    };
    if (e.altKey && e.key === 'ArrowDown') {
      e.preventDefault();
      setOpen(true);
    } else if (step[e.key] && !disabled) {
      e.preventDefault();
      choose(clamped(step[e.key](start())));
    } else if (e.key === 'Enter') {
      settle();
    }
  };

  const errorId = `${id ?? ownId}-date-error`;
  const describedBy = [fault ? errorId : undefined, fieldLine].filter(Boolean).join(' ') || undefined;
  const faultText =
    fault === 'date'
      ? t('dateField.invalid', { format: dateFormat })
      : min && max
        ? t('dateField.between', { min: formatDate(min), max: formatDate(max) })
        : min
          ? t('dateField.notBefore', { min: formatDate(min) })
          : t('dateField.notAfter', { max: formatDate(max ?? '') });
  const inRow = useFaultRow(errorId, fault ? faultText : null);

  return (
    <div className={classNames('relative flex flex-col gap-1', className)} data-testid={testId}>
      <div className="flex items-center gap-1">
        <Input
          ref={setBox}
          id={id}
          inputMode="numeric"
          autoComplete="off"
          placeholder={dateFormat}
          value={text}
          disabled={disabled}
          required={required}
          aria-label={ariaLabel}
          aria-invalid={fault ? 'true' : undefined}
          aria-describedby={describedBy}
          onChange={(e) => type(e.target.value)}
          onFocus={() => setFocused(true)}
          onBlur={() => {
            setFocused(false);
            settle();
          }}
          onKeyDown={onKeyDown}
          className="min-w-0 flex-1"
        />
        <button
          ref={toggle}
          type="button"
          className="inline-flex h-10 w-10 shrink-0 items-center justify-center rounded-md border border-input hover:bg-muted disabled:opacity-50"
          aria-label={t('dateField.choose')}
          aria-haspopup="dialog"
          aria-expanded={open}
          disabled={disabled}
          onClick={() => setOpen((o) => !o)}
        >
          <CalendarDays className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      {fault && !inRow && <ErrorLine id={errorId}>{faultText}</ErrorLine>}
      {open && (
        <DateFieldPopup
          start={start()}
          selected={calendarDateOf(value)}
          min={min}
          max={max}
          onPick={(date) => {
            choose(date);
            setOpen(false);
            toggle.current?.focus();
          }}
          onClose={() => {
            setOpen(false);
            toggle.current?.focus();
          }}
        />
      )}
    </div>
  );
}
