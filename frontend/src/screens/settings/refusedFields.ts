import { CommandError } from '../../bridge/CommandError';

/** A form's fields by the message keys of the refusals that name them. */
export type FieldsByRefusal = Readonly<Record<string, readonly string[]>>;

/** The ids of the fields a refused save names; none for any other failure. */
export function refusedFields(error: unknown, fieldsByRefusal: FieldsByRefusal): readonly string[] {
  if (!(error instanceof CommandError)) return [];
  return fieldsByRefusal[error.messageKey] ?? [];
}
