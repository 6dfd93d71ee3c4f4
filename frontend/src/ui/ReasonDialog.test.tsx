// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import { CommandError } from '../bridge/CommandError';
import { renderWithCache } from '../testing/fakeBridge';
import { ReasonDialog } from './ReasonDialog';

afterEach(cleanup);

function open(onConfirm: (reason: string) => Promise<unknown>) {
  const onClose = vi.fn();
  renderWithCache(<ReasonDialog title="Delete Oil?" confirmLabel="Delete" onConfirm={onConfirm} onClose={onClose} />);
  const box = screen.getByLabelText('Reason') as HTMLInputElement;
  const button = screen.getByRole('button', { name: 'Delete' }) as HTMLButtonElement;
  return { onClose, box, button };
}

describe('ReasonDialog', () => {
  it('asks for three characters once trimmed and sends the trimmed reason', async () => {
    const onConfirm = vi.fn(async () => undefined);
    const { onClose, box, button } = open(onConfirm);
    expect(document.activeElement).toBe(box);

    fireEvent.change(box, { target: { value: '  ab  ' } });
    expect(button.disabled).toBe(true);
    fireEvent.submit(box.form as HTMLFormElement);
    expect(onConfirm).not.toHaveBeenCalled();

    fireEvent.change(box, { target: { value: '  abc  ' } });
    expect(button.disabled).toBe(false);
    fireEvent.submit(box.form as HTMLFormElement);
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(onConfirm).toHaveBeenCalledWith('abc');
  });

  it('keeps the dialog and the reason on a refusal and shows why', async () => {
    const { onClose, box, button } = open(async () => {
      throw new CommandError('forbidden', 'errors.forbidden');
    });
    fireEvent.change(box, { target: { value: 'wrong price' } });
    fireEvent.click(button);
    expect(await screen.findByRole('alert')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    expect(box.value).toBe('wrong price');
  });

  it('is not dismissed while the change runs, and is afterwards', async () => {
    let finish: () => void = () => undefined;
    const { onClose, box, button } = open(() => new Promise<void>((_, reject) => (finish = () => reject(new Error('x')))));
    fireEvent.change(box, { target: { value: 'duplicate' } });
    fireEvent.click(button);
    await waitFor(() => expect(button.disabled).toBe(true));
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();

    finish();
    await screen.findByRole('alert');
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
