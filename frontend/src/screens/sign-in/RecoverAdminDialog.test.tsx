// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { callsOf, installBridge, refusal, renderWithCache } from '../../testing/fakeBridge';
import { isRecoveryCodeShaped, RecoverAdminDialog } from './RecoverAdminDialog';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const fill = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const resetButton = () => screen.getByRole('button', { name: 'Reset' }) as HTMLButtonElement;

describe('isRecoveryCodeShaped', () => {
  it.each([
    ['ABCD-EFGH-JKLM', true],
    ['abcd efgh jkl2', true],
    ['ABCDEFGHJKLM', true],
    ['ABCD-EFGH-JKL', false],
    ['ABCD-EFGH-JKLMN', false],
    ['', false],
  ])('%j: %s', (code, shaped) => {
    expect(isRecoveryCodeShaped(code)).toBe(shaped);
  });
});

describe('RecoverAdminDialog', () => {
  it('sends the code exactly as typed and the username trimmed and lower-cased, then shows the new code', async () => {
    const invoke = installBridge({ recover_admin: () => ({ newRecoveryCode: 'WXYZ-2345-6789' }) });
    renderWithCache(<RecoverAdminDialog open onOpenChange={() => undefined} />);
    fill('Username', ' Imran ');
    fill('Recovery code', 'abcd efgh jklm');
    fill('New PIN or password', '5678');
    expect(screen.queryByText('12 letters and numbers, like ABCD-EFGH-JKLM')).toBeNull();
    expect(resetButton().disabled).toBe(false);
    fireEvent.click(resetButton());
    expect((await screen.findByTestId('new-recovery-code')).textContent).toBe('WXYZ-2345-6789');
    expect(callsOf(invoke, 'recover_admin')).toEqual([{ username: 'imran', recoveryCode: 'abcd efgh jklm', newSecret: '5678' }]);
  });

  it('blocks a short code and a differing repeat, but not an empty repeat', () => {
    installBridge({});
    renderWithCache(<RecoverAdminDialog open onOpenChange={() => undefined} />);
    fill('Username', 'imran');
    fill('New PIN or password', '5678');
    fill('Recovery code', 'ABCD-EFGH');
    expect(screen.getByText('12 letters and numbers, like ABCD-EFGH-JKLM')).toBeTruthy();
    expect(resetButton().disabled).toBe(true);
    fill('Recovery code', 'ABCD-EFGH-JKLM');
    fill('Repeat it', '567');
    expect(screen.getByText('The passwords do not match')).toBeTruthy();
    expect(resetButton().disabled).toBe(true);
    fill('Repeat it', '');
    expect(resetButton().disabled).toBe(false);
  });

  it('shows a refusal, and forgets the form and the failure when closed', async () => {
    installBridge({
      recover_admin: () => {
        throw refusal('validation', 'errors.recoveryInvalid');
      },
    });
    const onOpenChange = vi.fn();
    const view = renderWithCache(<RecoverAdminDialog open onOpenChange={onOpenChange} />);
    fill('Username', 'imran');
    fill('Recovery code', 'ABCD-EFGH-JKLM');
    fill('New PIN or password', '5678');
    fireEvent.click(resetButton());
    await screen.findByText('The username or recovery code is not right.');
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    view.rerender(<RecoverAdminDialog open onOpenChange={onOpenChange} />);
    expect(field('Username').value).toBe('');
    expect(screen.queryByText('The username or recovery code is not right.')).toBeNull();
  });
});
