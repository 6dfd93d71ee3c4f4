import { useCallback, useState, type ReactNode } from 'react';

import { ErrorLine } from './ErrorLine';
import { FaultRowContext } from './faultRow';

export interface FaultRowProps {
  /** The layout of the row's boxes. */
  className?: string;
  children: ReactNode;
}

/**
 * A row of narrow boxes (date and time, from and to) whose error lines stand under the whole row,
 * at its width, rather than squeezed under one box.
 */
export function FaultRow({ className, children }: FaultRowProps) {
  const [faults, setFaults] = useState<[string, string][]>([]);
  const show = useCallback((id: string, text: string | null) => {
    setFaults((shown) => {
      const others = shown.filter(([other]) => other !== id);
      return text === null ? others : [...others, [id, text]];
    });
  }, []);
  return (
    <div className="flex flex-col gap-1">
      <FaultRowContext.Provider value={show}>
        <div className={className}>{children}</div>
      </FaultRowContext.Provider>
      {faults.map(([id, text]) => (
        <ErrorLine key={id} id={id}>
          {text}
        </ErrorLine>
      ))}
    </div>
  );
}
