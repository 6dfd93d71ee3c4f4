import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';

import { createDocumentPrinter, type DocumentPrinter } from './documentPrinter';
import { usePrint } from './usePrint';

/**
 * Prints a stored document (invoice, credit note, receipt, debit note, cash report) on the paper
 * the shop's settings name. Each function settles when printing has been handed over and rejects
 * with the failure of loading the settings or of the print. Stable across renders.
 */
export function usePrintInvoice(): DocumentPrinter {
  const client = useQueryClient();
  const print = usePrint();
  return useMemo(() => createDocumentPrinter(client, print), [client, print]);
}
