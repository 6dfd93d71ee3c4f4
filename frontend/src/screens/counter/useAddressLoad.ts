import { useEffect, useRef } from 'react';

/**
 * Loads what an address parameter names (an invoice to correct, a job card to bill) once per id.
 * An answer that comes after the id changed or the screen closed is dropped.
 */
export function useAddressLoad<T>(id: number | null, load: (id: number) => Promise<T>, onLoaded: (value: T, id: number) => void, onFailed: (error: unknown) => void) {
  const latest = useRef({ load, onLoaded, onFailed });
  latest.current = { load, onLoaded, onFailed };

  useEffect(() => {
    if (id === null) return;
    let live = true;
    latest.current.load(id).then(
      (value) => live && latest.current.onLoaded(value, id),
      (error: unknown) => live && latest.current.onFailed(error),
    );
    return () => {
      live = false;
    };
  }, [id]);
}
