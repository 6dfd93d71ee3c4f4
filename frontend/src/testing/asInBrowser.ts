/**
 * Runs `work` as the browser would: renders happen as React schedules them, while the work
 * waits. Inside `act` they would wait for act's end, after a printout waiting for its render.
 */
export async function asInBrowser<T>(work: () => Promise<T>): Promise<T> {
  const react = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
  const actEnvironment = react.IS_REACT_ACT_ENVIRONMENT;
  react.IS_REACT_ACT_ENVIRONMENT = false;
  try {
    return await work();
  } finally {
    react.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
  }
}
