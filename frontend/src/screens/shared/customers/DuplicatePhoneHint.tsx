import { useQuery } from '@tanstack/react-query';
import { TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../../bridge/queries';
import { useDebounced } from '../../../ui/useDebounced';

export interface DuplicatePhoneHintProps {
  phone: string;
  /** The customer being edited, never listed as its own duplicate; null for a new one. */
  customerId: number | null;
}

/** Fewer digits cannot name one phone: asking would only list unrelated customers. */
const MIN_DIGITS = 7;

const digitCount = (text: string) => text.replace(/[^0-9]/g, '').length;

/**
 * Warns while typing that the number is already saved for other customers. Only a hint: the
 * shop may well have two customers on one family phone, so it never blocks saving, and a failed
 * look-up shows nothing.
 */
export function DuplicatePhoneHint({ phone, customerId }: DuplicatePhoneHintProps) {
  const { t } = useTranslation();
  const typed = useDebounced(phone, 300);
  const others = useQuery({ ...queries.customersWithPhone(typed, customerId), enabled: digitCount(typed) >= MIN_DIGITS });
  const rows = digitCount(typed) >= MIN_DIGITS ? (others.data ?? []) : [];
  if (rows.length === 0) return null;
  return (
    <p data-testid="duplicate-phone" className="flex items-center gap-2 text-sm font-medium text-warning md:col-span-2">
      <TriangleAlert className="h-4 w-4 shrink-0" aria-hidden="true" />
      <span dir="auto">{t('customers.duplicatePhone', { names: rows.map((row) => row.name).join(', ') })}</span>
    </p>
  );
}
