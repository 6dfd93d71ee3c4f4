import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { classNames } from './classNames';
import { ErrorLine } from './ErrorLine';
import { useFaultRow } from './faultRow';
import { Input } from './Input';
import { readTimeText } from './timeText';

export interface TimeFieldProps {
  /** "HH:MM", or "" for no time. */
  value: string;
  /** Called with each time the box comes to read: "HH:MM", or "" once it is emptied. */
  onChange: (time: string) => void;
  disabled?: boolean;
  className?: string;
  'aria-label'?: string;
}

/**
 * A time of day in the shop's format (24-hour "HH:MM"), typed with or without the colon; the
 * browser's own time box would follow the computer's 12-hour clock instead. A text that is no
 * time is marked with an error line when the box is left, and leaves the caller's time as it was.
 */
export function TimeField({ value, onChange, disabled, className, 'aria-label': ariaLabel }: TimeFieldProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(value);
  const [shownValue, setShownValue] = useState(value);
  const [invalid, setInvalid] = useState(false);
  const errorId = `${useId()}-time-error`;

  // A time set from outside replaces the text unless the text already reads as that time.
  if (value !== shownValue) {
    setShownValue(value);
    if (readTimeText(text) !== value) {
      setText(value);
      setInvalid(false);
    }
  }

  const type = (typed: string) => {
    setText(typed);
    const time = readTimeText(typed);
    if (time === null) return;
    setInvalid(false);
    if (time !== value) onChange(time);
  };

  const settle = () => {
    const time = readTimeText(text);
    if (time === null) setInvalid(true);
    else setText(time);
  };

  const inRow = useFaultRow(errorId, invalid ? t('timeField.invalid') : null);

  return (
    <div className={classNames('flex flex-col gap-1', className)}>
      <Input
        inputMode="numeric"
        autoComplete="off"
        placeholder="HH:MM"
        className="tabular"
        value={text}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-invalid={invalid ? 'true' : undefined}
        aria-describedby={invalid ? errorId : undefined}
        onChange={(e) => type(e.target.value)}
        onBlur={settle}
        onKeyDown={(e) => e.key === 'Enter' && settle()}
      />
      {invalid && !inRow && <ErrorLine id={errorId}>{t('timeField.invalid')}</ErrorLine>}
    </div>
  );
}
