import { useEffect, useEffectEvent } from 'react';

/**
 * Loads what an address parameter names (an invoice to correct, a job card to bill) once per id.
 * An answer that comes after the id changed or the screen closed is dropped.
 */
export function useAddressLoad<T>(
  id: number | null,
  load: (id: number) => Promise<T>,
  onLoaded: (value: T, id: number) => void,
  onFailed: (error: unknown) => void,
) {
  // The callbacks as they are when called: a new one from the caller's render starts no new load.
  const start = useEffectEvent((id: number) => load(id));
  const loaded = useEffectEvent((value: T, id: number) => onLoaded(value, id));
  const failed = useEffectEvent((error: unknown) => onFailed(error));

  useEffect(() => {
    if (id === null) return;
    let live = true;
    start(id).then(
      (value) => live && loaded(value, id),
      (error: unknown) => live && failed(error),
    );
    return () => {
      live = false;
    };
  }, [id]);
}
