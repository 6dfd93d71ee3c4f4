import { useState, type FormEvent } from 'react';

import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';

export interface AddByNameProps {
  /** The box's placeholder and accessible name. */
  label: string;
  button: string;
  /** The longest name the native side stores. */
  maxLength: number;
  /** Stores a row of this name; the box empties once it is stored. */
  onAdd: (name: string) => Promise<unknown>;
  /** The list's save: nothing is sent while one runs, and typing drops its error. */
  saving: { isPending: boolean; isError: boolean; reset: () => void };
}

/** A name box and its add button, for rows that need nothing more than a name to start. */
export function AddByName({ label, button, maxLength, onAdd, saving }: AddByNameProps) {
  const [name, setName] = useState('');
  const ready = name.trim() !== '' && !saving.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    // A refused add keeps the name for another try; the list shows the error.
    if (ready)
      onAdd(name).then(
        () => setName(''),
        () => undefined,
      );
  };

  return (
    <form onSubmit={submit} className="flex gap-2">
      <Input
        placeholder={label}
        aria-label={label}
        dir="auto"
        maxLength={maxLength}
        value={name}
        onChange={(e) => {
          setName(e.target.value);
          if (saving.isError) saving.reset();
        }}
      />
      <Button type="submit" disabled={!ready}>
        {button}
      </Button>
    </form>
  );
}
