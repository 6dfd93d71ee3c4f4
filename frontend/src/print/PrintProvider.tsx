// Draws each printout into a print root outside the application root, with the `@page` rule of
// its size, lays it out as it will print, then prints the window: through the native
// `print_window` inside the desktop window, through the browser's own print otherwise. While it
// is laid out the root is measured, unseen: a roll printout is printed on a page of its own
// length (the root names that length for the desktop window, which sets its paper itself), and a
// printout longer than its sheet is laid out into pages (paginate.ts). Printouts asked for
// together are printed one after the other.
//
// The last job stays mounted (invisible on screen) until the next one replaces it; every job
// gets a new identity so its root is mounted afresh.

import { useCallback, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

import { isInsideApp } from '../app/isInsideApp';
import { api } from '../bridge/api';
import { holdPointerWhile } from './holdPointerWhile';
import { nextPaint } from './nextPaint';
import { pagedHeightMm, pageStyleOf, type PaperSize } from './pageStyles';
import { paginate } from './paginate';
import { PrintContext, type PrintFunction } from './PrintContext';
import { mmToPx, pxToMm, ROLL_SIZE, rollLengthMm, rollPageStyle } from './rollPage';

interface PrintJob {
  content: ReactNode;
  size: PaperSize;
  id: number;
  /** Laid out unseen as it will print, to be measured; a sticker or a label is never measured. */
  measuring: boolean;
  /** A roll printout's paper length in mm, once measured. */
  lengthMm?: number;
  /** How many pages a printout longer than its sheet was laid out into. */
  pages?: number;
}

export interface PrintProviderProps {
  children: ReactNode;
}

// About five seconds of frames; a printout still not drawn by then is reported, not printed.
const MAX_DRAW_WAITS = 300;

/**
 * Resolves once the print root shows what `drawn` looks for. Frames passing do not promise that
 * React has rendered the job on a busy machine, and printing before it would print the last one.
 */
async function untilDrawn(drawn: () => boolean): Promise<void> {
  await nextPaint();
  for (let waits = 0; !drawn(); waits++) {
    if (waits === MAX_DRAW_WAITS) throw new Error('The printout was not drawn in time.');
    await new Promise((resume) => setTimeout(resume, 16));
  }
}

/** A sheet's fixed `@page` rule; the roll's once its length is measured, none before. */
const pageRuleOf = ({ size, lengthMm }: PrintJob): string => (size !== ROLL_SIZE ? pageStyleOf(size) : lengthMm ? rollPageStyle(lengthMm) : '');

export function PrintProvider({ children }: PrintProviderProps) {
  const [job, setJob] = useState<PrintJob | null>(null);
  const lastId = useRef(0);
  const root = useRef<HTMLDivElement>(null);
  const flow = useRef<HTMLDivElement>(null);
  const pages = useRef<HTMLDivElement>(null);

  const queue = useRef<Promise<unknown>>(Promise.resolve());

  const printNow = useCallback(async (content: ReactNode, size: PaperSize) => {
    // Two prints in the same millisecond must still mount two roots.
    const id = Math.max(Date.now(), lastId.current + 1);
    lastId.current = id;
    const onRoll = size === ROLL_SIZE;
    const pagedHeight = pagedHeightMm(size);
    const measuring = onRoll || pagedHeight !== null;
    setJob({ content, size, id, measuring });
    await untilDrawn(() => root.current?.dataset.job === String(id));
    if (measuring) {
      const laidOut = onRoll
        ? { lengthMm: rollLengthMm(pxToMm(root.current?.getBoundingClientRect().height ?? 0)) }
        : { pages: paginate(flow.current!, pages.current!, mmToPx(pagedHeight!)) };
      setJob((now) => (now?.id === id ? { ...now, ...laidOut, measuring: false } : now));
      // The pages' copies of an image (the shop's logo) load afresh, if from the cache.
      const imagesLoaded = () => [...(pages.current?.querySelectorAll('img') ?? [])].every((image) => image.complete);
      await untilDrawn(() => root.current?.dataset.measuring === undefined && imagesLoaded());
    }
    if (isInsideApp()) await holdPointerWhile(() => api.printWindow());
    else window.print();
  }, []);

  // One printout at a time: a second one asked for meanwhile (the credit note and the invoice of
  // an exchange) would replace the first in the print root before the first is printed. Each takes
  // its turn when asked for, also one whose layout waits for the settings: paper buttons and the
  // pick list pressed together print in the order pressed.
  const print = useCallback<PrintFunction>(
    (...printout) => {
      const ready = Promise.resolve(printout.length === 1 ? printout[0] : printout);
      // A layout that fails is reported by its turn; until then it is no unhandled failure.
      ready.catch(() => undefined);
      const turn = queue.current.then(() => ready).then(([content, size]) => printNow(content, size));
      queue.current = turn.catch(() => undefined);
      return turn;
    },
    [printNow],
  );

  return (
    <PrintContext.Provider value={print}>
      {children}
      {job &&
        createPortal(
          <div
            key={job.id}
            ref={root}
            className={`print-root print-${job.size}`}
            data-testid="print-root"
            data-job={job.id}
            data-size={job.size}
            data-length-mm={job.lengthMm}
            data-pages={job.pages}
            data-measuring={job.measuring ? '' : undefined}
          >
            <style>{pageRuleOf(job)}</style>
            <div ref={flow} className="print-flow">
              {job.content}
            </div>
            {/* Filled by paginate, never by React. */}
            <div ref={pages} className="print-pages" />
          </div>,
          document.body,
        )}
    </PrintContext.Provider>
  );
}
