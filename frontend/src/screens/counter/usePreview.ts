import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';

import { api } from '../../bridge/api';
import type { InvoiceDraft, InvoicePreview } from '../../bridge/bindings.gen';
import { useDebounced } from '../../ui/useDebounced';

export interface PreviewState {
  /** The latest preview; null while the bill has no lines. */
  preview: InvoicePreview | null;
  /** A newer preview is on its way. */
  loading: boolean;
  error: unknown;
}

/** Pause after the last change before the native side prices the bill again. */
const PREVIEW_DELAY_MS = 120;

/**
 * The native pricing of the draft as sent, asked for once the typing pauses. The draft travels as
 * its JSON text so that equal drafts share one request; `nonce` forces a fresh answer after a save.
 * While a stored invoice is corrected, `editingId` has it priced as a correction of that invoice.
 */
export function usePreview(draft: InvoiceDraft, editingId: number | null, nonce: number): PreviewState {
  const text = JSON.stringify(draft);
  const debounced = useDebounced(text, PREVIEW_DELAY_MS);
  const sent = useMemo(() => JSON.parse(debounced) as InvoiceDraft, [debounced]);
  const hasLines = draft.lines.length > 0;
  const query = useQuery({
    queryKey: ['preview', debounced, editingId, nonce],
    queryFn: () => api.previewInvoice(sent, editingId),
    enabled: hasLines && sent.lines.length > 0,
    staleTime: 0,
    gcTime: 5_000,
    placeholderData: keepPreviousData,
  });
  // A refused bill keeps the last figures the native side gave, beside the refusal, rather than
  // blanking every line and showing a total of nothing.
  // Kept as state adjusted while rendering, so the figures shown are always this render's.
  const [lastPriced, setLastPriced] = useState<InvoicePreview | null>(null);
  const shown = hasLines ? (query.data ?? lastPriced) : null;
  if (shown !== lastPriced) setLastPriced(shown);
  if (!hasLines) return { preview: null, loading: false, error: null };
  return { preview: shown, loading: query.isFetching || text !== debounced, error: query.error };
}
