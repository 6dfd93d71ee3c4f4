import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { bpToPercentText, percentToBp } from '../../lib/percent';
import { Input } from '../../ui/Input';

export interface PercentBoxProps {
  /** Basis points. */
  value: number;
  onChange: (bp: number) => void;
}

const textOf = (bp: number) => (bp === 0 ? '' : bpToPercentText(bp));
const readBp = (text: string) => (text.trim() === '' ? 0 : percentToBp(text));

/**
 * A percentage typed as a plain number and kept in whole basis points: 12.5 is 1250. An emptied
 * box is 0; a negative or unreadable text keeps the last value.
 */
export function PercentBox({ value, onChange }: PercentBoxProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(() => textOf(value));
  const [shown, setShown] = useState(value);

  // A value set from outside (a held bill taken back) replaces the text unless it already says so.
  if (value !== shown) {
    setShown(value);
    if (readBp(text) !== value) setText(textOf(value));
  }

  const onType = (typed: string) => {
    setText(typed);
    const bp = readBp(typed);
    if (bp !== null && bp >= 0) onChange(bp);
  };

  return (
    <Input
      id="inv-disc"
      inputMode="decimal"
      aria-label={t('pos.invoiceDiscount')}
      className="text-end tabular"
      value={text}
      onChange={(e) => onType(e.target.value)}
    />
  );
}
