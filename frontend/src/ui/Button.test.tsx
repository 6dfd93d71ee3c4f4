// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';

import { Button } from './Button';
import { Dialog } from './Dialog';
import { DialogContent } from './DialogContent';
import { DialogTitle } from './DialogTitle';

afterEach(cleanup);

/**
 * A form whose Save waits for its work (ended by `finish`); asked for, it first asks in a dialog
 * and goes on waiting once that has closed, as an export asks for its file and then writes it.
 */
function SaveForm({ withDialog = false }: { withDialog?: boolean }) {
  const [busy, setBusy] = useState(false);
  const [asking, setAsking] = useState(false);
  const [saves, setSaves] = useState(0);
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        setSaves((n) => n + 1);
        setBusy(true);
        setAsking(withDialog);
      }}
    >
      <input aria-label="Name" />
      <Button type="submit" disabled={busy}>
        Save
      </Button>
      <Button onClick={() => setBusy(false)}>finish</Button>
      <output>{saves}</output>
      {asking && (
        <Dialog open onOpenChange={() => setAsking(false)}>
          <DialogContent aria-describedby={undefined}>
            <DialogTitle>Where to</DialogTitle>
            <input aria-label="File name" />
          </DialogContent>
        </Dialog>
      )}
    </form>
  );
}

const save = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
const saves = () => screen.getByRole('status').textContent;

describe('Button', () => {
  it('pressed with the focus, keeps the focus while it waits, marked disabled and taking no second press', () => {
    render(<SaveForm />);
    act(() => save().focus());
    fireEvent.click(save());
    expect(save()).toBe(document.activeElement);
    expect([save().disabled, save().getAttribute('aria-disabled')]).toEqual([false, 'true']);
    fireEvent.click(save());
    expect(saves()).toBe('1');

    fireEvent.click(screen.getByRole('button', { name: 'finish' }));
    expect([save().disabled, save().hasAttribute('aria-disabled')]).toEqual([false, false]);
  });

  it('disabled without the focus (a form sent from its field), is disabled outright', () => {
    render(<SaveForm />);
    const name = screen.getByLabelText('Name');
    act(() => name.focus());
    fireEvent.submit(name);
    expect([save().disabled, save().hasAttribute('aria-disabled')]).toEqual([true, false]);
    expect(name).toBe(document.activeElement);
  });

  it('gets the focus back from a dialog it opened while it waits', async () => {
    render(<SaveForm withDialog />);
    act(() => save().focus());
    fireEvent.click(save());
    const fileName = await screen.findByLabelText('File name');
    fireEvent.keyDown(fileName, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(save());
    expect(save().getAttribute('aria-disabled')).toBe('true');
  });
});
