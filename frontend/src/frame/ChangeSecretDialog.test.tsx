// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { callsOf, installBridge, refusal, renderWithCache } from '../testing/fakeBridge';
import { ChangeSecretDialog } from './ChangeSecretDialog';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const input = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, value: string) => fireEvent.change(input(id), { target: { value } });
const submit = () => screen.getAllByRole('button', { name: 'Change my PIN or password' }).at(-1) as HTMLButtonElement;

describe('ChangeSecretDialog', () => {
  it("keeps only four digits of a PIN user's new entry and its repeat", () => {
    installBridge({});
    renderWithCache(<ChangeSecretDialog authKind="pin" onClose={() => undefined} />);
    expect(document.activeElement).toBe(input('cs-current'));
    type('cs-next', 'ab');
    expect(input('cs-next').value).toBe('');
    type('cs-next', '123456');
    expect(input('cs-next').value).toBe('1234');
    type('cs-current', 'a1b2');
    expect(input('cs-current').value).toBe('a1b2');
  });

  // legend: kind, current, new, repeat, submit enabled
  it.each<['pin' | 'password', string, string, string, boolean]>([
    ['pin', '1234', '5678', '', true],
    ['pin', '1234', '5678', '5678', true],
    ['pin', '1234', '5678', '567', false],
    ['pin', '', '5678', '', false],
    ['pin', '1234', '567', '', false],
    ['password', 'old-pass', 'secret', '', true],
    ['password', 'old-pass', 'short', '', false],
  ])('%s: current %j, new %j, repeat %j: enabled %s', (kind, current, next, repeat, enabled) => {
    installBridge({});
    renderWithCache(<ChangeSecretDialog authKind={kind} onClose={() => undefined} />);
    type('cs-current', current);
    type('cs-next', next);
    type('cs-confirm', repeat);
    expect(submit().disabled).toBe(!enabled);
  });

  it('sends the new entry without the repeat and shows the result; a refusal keeps the entries', async () => {
    let refuse = true;
    const invoke = installBridge({
      change_my_secret: () => {
        if (refuse) throw refusal('invalid_pin', 'errors.invalidPin');
        return null;
      },
    });
    renderWithCache(<ChangeSecretDialog authKind="pin" onClose={() => undefined} />);
    type('cs-current', '1111');
    type('cs-next', '5678');
    fireEvent.click(submit());
    await screen.findByText('Wrong PIN or password.');
    expect(input('cs-current').value).toBe('1111');
    refuse = false;
    type('cs-current', '1234');
    fireEvent.click(submit());
    await screen.findByText('Changed.');
    expect(callsOf(invoke, 'change_my_secret')).toEqual([
      { current: '1111', newSecret: '5678' },
      { current: '1234', newSecret: '5678' },
    ]);
  });
});
