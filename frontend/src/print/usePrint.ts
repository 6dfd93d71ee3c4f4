import { useContext } from 'react';

import { PrintContext, type PrintFunction } from './PrintContext';

/** The print function of the nearest `PrintProvider`; stable for the provider's life. */
export function usePrint(): PrintFunction {
  return useContext(PrintContext);
}
