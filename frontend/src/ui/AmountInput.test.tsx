// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { applyRegional, regionalDefaults } from '../i18n/regional';
import { AmountInput } from './AmountInput';

afterEach(() => {
  cleanup();
  applyRegional(regionalDefaults);
});

function Harness({ start, optional, onChange }: { start: number | null; optional?: boolean; onChange: (v: number | null) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <AmountInput
        aria-label="amount"
        value={value}
        optional={optional}
        onChange={(v) => {
          setValue(v);
          onChange(v);
        }}
      />
      <button type="button" onClick={() => setValue(99900)}>
        outside
      </button>
    </>
  );
}

const box = () => screen.getByLabelText('amount') as HTMLInputElement;
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });

describe('AmountInput', () => {
  it('starts from the value as plain editable text', () => {
    render(<Harness start={150050} onChange={vi.fn()} />);
    expect(box().value).toBe('1500.50');
    expect(box().getAttribute('inputmode')).toBe('decimal');
  });

  it.each<[string, number | null | 'invalid']>([
    ['Rs. 1,250.5', 125050],
    ['.5', 50],
    ['-5', 'invalid'],
    ['12.345', 'invalid'],
    ['abc', 'invalid'],
    ['', 'invalid'],
  ])('reads %j as %s when the amount is required', (text, expected) => {
    const onChange = vi.fn();
    render(<Harness start={100} onChange={onChange} />);
    type(text);
    expect(box().value).toBe(text);
    if (expected === 'invalid') {
      expect(onChange).not.toHaveBeenCalled();
      expect(box().getAttribute('aria-invalid')).toBe('true');
    } else {
      expect(onChange).toHaveBeenLastCalledWith(expected);
      expect(box().hasAttribute('aria-invalid')).toBe(false);
    }
  });

  it('sends null when an optional amount is cleared', () => {
    const onChange = vi.fn();
    render(<Harness start={100} optional onChange={onChange} />);
    type(' ');
    expect(onChange).toHaveBeenLastCalledWith(null);
    expect(box().hasAttribute('aria-invalid')).toBe(false);
  });

  it('reads the regional number format', () => {
    applyRegional({ ...regionalDefaults, numberFormat: 'dot_comma' });
    const onChange = vi.fn();
    render(<Harness start={null} onChange={onChange} />);
    type('12.345');
    expect(onChange).toHaveBeenLastCalledWith(1234500);
  });

  it('keeps typed text that says the same amount, and takes a new amount set from outside', () => {
    render(<Harness start={0} onChange={vi.fn()} />);
    type('1,500');
    expect(box().value).toBe('1,500');
    fireEvent.click(screen.getByText('outside'));
    expect(box().value).toBe('999');
  });
});
