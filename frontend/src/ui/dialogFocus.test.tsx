// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import { watchQueuedSteps } from '../testing/queuedSteps';
import { Dialog } from './Dialog';
import { DialogContent } from './DialogContent';
import { DialogTitle } from './DialogTitle';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function OneDialog({ title, onClose, then }: { title: string; onClose: () => void; then?: () => void }) {
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogTitle>{title}</DialogTitle>
        <input aria-label={`${title} box`} />
        {then && (
          <button type="button" onClick={then}>
            Go on
          </button>
        )}
      </DialogContent>
    </Dialog>
  );
}

/**
 * A screen with a search box, a button that opens the dialog and goes once it has done its work
 * (as "Close day" does on a closed day), a page key that opens it (as "N" does), and a dialog
 * that opens a second one in its place (as the customer picker opens the job card).
 */
function Screen() {
  const [open, setOpen] = useState<'first' | 'second' | null>(null);
  const [done, setDone] = useState(false);
  return (
    <main onKeyDown={(e) => e.key === 'n' && setOpen('first')}>
      <input aria-label="Search" />
      <button type="button" onClick={() => setOpen('first')}>
        Open
      </button>
      {!done && (
        <button type="button" onClick={() => setOpen('first')}>
          Open once
        </button>
      )}
      {open === 'first' && (
        <OneDialog
          title="First"
          onClose={() => {
            setOpen(null);
            setDone(true);
          }}
          then={() => setOpen('second')}
        />
      )}
      {open === 'second' && <OneDialog title="Second" onClose={() => setOpen(null)} />}
    </main>
  );
}

const closeWithEscape = (title: string) => fireEvent.keyDown(screen.getByLabelText(`${title} box`), { key: 'Escape' });

describe('the focus after a dialog closes', () => {
  it.each([
    ['goes back to the button that opened it', 'Open', () => screen.getByRole('button', { name: 'Open' })],
    ["goes to the screen's first field when that button is gone", 'Open once', () => screen.getByLabelText('Search')],
  ])('%s', async (_, opener, after) => {
    render(<Screen />);
    const button = screen.getByRole('button', { name: opener });
    button.focus();
    fireEvent.click(button);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('First box')));
    closeWithEscape('First');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(after()));
  });

  it('goes to the first field of a dialog a key opened from the page', async () => {
    render(<Screen />);
    fireEvent.keyDown(screen.getByRole('main'), { key: 'n' });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('First box')));
    closeWithEscape('First');
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Search')));
  });

  it('stays in a dialog that opened in place of the closed one, and then goes to the screen', async () => {
    render(<Screen />);
    const button = screen.getByRole('button', { name: 'Open' });
    button.focus();
    fireEvent.click(button);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('First box')));
    const steps = watchQueuedSteps();
    fireEvent.click(screen.getByRole('button', { name: 'Go on' }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Second box')));
    // The first dialog's closing has had its turn and left the focus where it is.
    await steps.allRun();
    expect(document.activeElement).toBe(screen.getByLabelText('Second box'));
    closeWithEscape('Second');
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Search')));
  });
});
