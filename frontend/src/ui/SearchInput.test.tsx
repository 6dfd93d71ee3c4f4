// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import { SearchInput } from './SearchInput';

afterEach(cleanup);

function Screen({ start = '', withDialog = false }: { start?: string; withDialog?: boolean }) {
  const [q, setQ] = useState(start);
  return (
    <>
      <input aria-label="other" />
      <SearchInput value={q} onChange={setQ} placeholder="Search items" />
      {withDialog && <div role="dialog" />}
    </>
  );
}

const search = () => screen.getByLabelText('Search items') as HTMLInputElement;

describe('SearchInput', () => {
  it('"/" on the screen focuses the box and is not typed', () => {
    render(<Screen />);
    const press = new KeyboardEvent('keydown', { key: '/', bubbles: true, cancelable: true });
    document.body.dispatchEvent(press);
    expect(document.activeElement).toBe(search());
    expect(press.defaultPrevented).toBe(true);
  });

  it.each([
    ['while typing in another box', false, true],
    ['while a dialog is open', true, false],
  ])('"/" is left alone %s', (_, withDialog, fromInput) => {
    render(<Screen withDialog={withDialog} />);
    const target = fromInput ? screen.getByLabelText('other') : document.body;
    const press = new KeyboardEvent('keydown', { key: '/', bubbles: true, cancelable: true });
    target.dispatchEvent(press);
    expect(document.activeElement).not.toBe(search());
    expect(press.defaultPrevented).toBe(false);
  });

  it('Escape clears a filled box without reaching the screen; an empty box lets it through', () => {
    const screenEscape = vi.fn();
    window.addEventListener('keydown', screenEscape);
    render(<Screen start="oil" />);
    fireEvent.keyDown(search(), { key: 'Escape' });
    expect(search().value).toBe('');
    expect(screenEscape).not.toHaveBeenCalled();
    fireEvent.keyDown(search(), { key: 'Escape' });
    expect(screenEscape).toHaveBeenCalledTimes(1);
    window.removeEventListener('keydown', screenEscape);
  });

  it('shows the clear button only while there is text; the button gives the focus back to the box', () => {
    render(<Screen start="oil" />);
    const clear = screen.getByLabelText('Clear');
    clear.focus();
    fireEvent.click(clear);
    expect(search().value).toBe('');
    expect(screen.queryByLabelText('Clear')).toBeNull();
    expect(document.activeElement).toBe(search());
  });
});
