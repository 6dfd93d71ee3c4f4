import type { ReactNode } from 'react';

import { classNames } from '../../ui/classNames';

export interface FormSectionProps {
  legend: string;
  /** Two columns on wide screens (the default), or one. */
  columns?: 1 | 2;
  testId?: string;
  children: ReactNode;
}

/** A framed group of the product form with its legend. */
export function FormSection({ legend, columns = 2, testId, children }: FormSectionProps) {
  return (
    <fieldset data-testid={testId} className={classNames('grid gap-3 rounded-md border p-4', columns === 2 && 'md:grid-cols-2')}>
      <legend className="px-1 text-sm font-semibold">{legend}</legend>
      {children}
    </fieldset>
  );
}
