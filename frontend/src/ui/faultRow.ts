import { createContext, useContext, useEffect } from 'react';

/** Shows (text) or takes away (null) the error line of the box with error id `id`. */
export type ShowFault = (id: string, text: string | null) => void;

/** Set by a `FaultRow`: the boxes inside show their error lines under the whole row. */
export const FaultRowContext = createContext<ShowFault | null>(null);

/**
 * Hands a box's error line (`text`, or null for none) to the row around it. True when a row
 * shows it; false when the box stands alone and shows the line itself.
 */
export function useFaultRow(id: string, text: string | null): boolean {
  const show = useContext(FaultRowContext);
  useEffect(() => {
    if (!show) return;
    show(id, text);
    return () => show(id, null);
  }, [show, id, text]);
  return show !== null;
}
