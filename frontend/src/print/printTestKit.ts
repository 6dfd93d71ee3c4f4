import type { PrintFunction, Printout } from './PrintContext';

/** The layout and paper of a call to the print function, once made: a call may give the promise of both. */
export async function printoutOf(call: Parameters<PrintFunction>): Promise<Printout> {
  return call.length === 1 ? call[0] : call;
}
