import { createContext, type ReactNode } from 'react';

import type { PaperSize } from './pageStyles';

/** Prints a finished layout on a paper size; settles once printing has been handed over. */
export type PrintFunction = (content: ReactNode, size: PaperSize) => Promise<void>;

// Outside any provider printing does nothing.
export const PrintContext = createContext<PrintFunction>(() => Promise.resolve());
