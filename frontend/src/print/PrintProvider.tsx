// Draws each printout into a print root outside the application root, with the `@page` rule of
// its size, waits until the engine has laid it out, then prints the window: through the native
// `print_window` inside the desktop window, through the browser's own print otherwise.
//
// The last job stays mounted (invisible on screen) until the next one replaces it; every job
// gets a new identity so its root is mounted afresh.

import { useCallback, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

import { api } from '../bridge/api';
import { isInsideApp } from './isInsideApp';
import { nextPaint } from './nextPaint';
import { pageStyleOf, type PageSize } from './pageStyles';
import { PrintContext } from './PrintContext';

interface PrintJob {
  content: ReactNode;
  size: PageSize;
  id: number;
}

export interface PrintProviderProps {
  children: ReactNode;
}

export function PrintProvider({ children }: PrintProviderProps) {
  const [job, setJob] = useState<PrintJob | null>(null);
  const lastId = useRef(0);

  const print = useCallback(async (content: ReactNode, size: PageSize) => {
    // Two prints in the same millisecond must still mount two roots.
    const id = Math.max(Date.now(), lastId.current + 1);
    lastId.current = id;
    setJob({ content, size, id });
    await nextPaint();
    if (isInsideApp()) await api.printWindow();
    else window.print();
  }, []);

  return (
    <PrintContext.Provider value={print}>
      {children}
      {job &&
        createPortal(
          <div key={job.id} className={`print-root print-${job.size}`} data-testid="print-root" data-size={job.size}>
            <style>{pageStyleOf(job.size)}</style>
            {job.content}
          </div>,
          document.body,
        )}
    </PrintContext.Provider>
  );
}
