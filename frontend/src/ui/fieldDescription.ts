// The line under a field (its error, else its hint) describes the field's control to a screen
// reader: `Field` hands the line's id down, and the shared controls put it in `aria-describedby`.

import { createContext, useContext, type ReactNode } from 'react';

/** The id of the line shown under field `id`, or undefined when it shows none. */
export function fieldDescriptionId(id: string, error: ReactNode, hint: ReactNode): string | undefined {
  if (error) return `${id}-error`;
  if (hint) return `${id}-hint`;
  return undefined;
}

export const FieldDescriptionContext = createContext<string | undefined>(undefined);

/** The id that describes the control inside the nearest `Field`, if it shows a line. */
export function useFieldDescription(): string | undefined {
  return useContext(FieldDescriptionContext);
}
