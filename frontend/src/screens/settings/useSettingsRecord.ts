import { useMutation, useQuery, useQueryClient, type QueryKey, type UseQueryOptions } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';

export interface SettingsRecordOptions<T, D, K extends QueryKey> {
  /** The record's read, as the key table's factories give it. */
  query: UseQueryOptions<T, Error, T, K> & { queryKey: K };
  /** The form's editable copy of a stored record. */
  toDraft: (stored: T) => D;
  /** Sends the copy; answers the record as stored. */
  save: (draft: D) => Promise<T>;
}

/**
 * The load-edit-save cycle of one settings record. The form shows the stored record until the
 * user changes something; from then on the copy is dirty and the form shows it, whatever a reload
 * of the record brings. A save stores the answer in the cache and the form starts over from it;
 * a change hides the last save's outcome (its "Saved" note or its error), unless it asks to keep
 * the note.
 */
export function useSettingsRecord<T, D, K extends QueryKey>({ query, toDraft, save }: SettingsRecordOptions<T, D, K>) {
  const queryClient = useQueryClient();
  const loaded = useQuery(query);
  const [changed, setChanged] = useState<D | null>(null);

  const saving = useMutation({
    mutationFn: save,
    onSuccess: (answer) => {
      queryClient.setQueryData<T>(query.queryKey, answer);
      setChanged(null);
    },
  });

  const stored = loaded.data;
  const draft = changed ?? (stored === undefined ? undefined : toDraft(stored));

  /** `keepSaved`: the edit leaves a last save's "Saved" note showing (an error still goes). */
  const edit = (change: (draft: D) => D, keepSaved = false) => {
    if (stored === undefined) return;
    setChanged((copy) => change(copy ?? toDraft(stored)));
    if (!(keepSaved && saving.isSuccess)) saving.reset();
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (draft !== undefined && !saving.isPending) saving.mutate(draft);
  };

  return { loadError: loaded.isError ? loaded.error : null, draft, edit, submit, saving };
}
