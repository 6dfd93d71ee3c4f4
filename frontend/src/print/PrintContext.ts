import { createContext, type ReactNode } from 'react';

import type { PaperSize } from './pageStyles';

/** A finished layout and the paper it prints on. */
export type Printout = [content: ReactNode, size: PaperSize];

/**
 * Prints a finished layout on a paper size, or one still being made (the promise of both, while
 * the settings it needs are read); settles once printing has been handed over. Either way it takes
 * its turn when it is asked for: prints come out in the order they were asked for.
 */
export type PrintFunction = (...printout: Printout | [later: Promise<Printout>]) => Promise<void>;

// Outside any provider printing does nothing.
export const PrintContext = createContext<PrintFunction>(() => Promise.resolve());
