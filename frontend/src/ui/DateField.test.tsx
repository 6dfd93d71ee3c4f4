// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import { applyRegional, regionalDefaults } from '../i18n/regional';
import { DateField } from './DateField';
import { Field } from './Field';

afterEach(() => {
  cleanup();
  applyRegional(regionalDefaults);
});

function Harness({
  start,
  required,
  min,
  max,
  onChange,
}: {
  start: string;
  required?: boolean;
  min?: string;
  max?: string;
  onChange: (iso: string) => void;
}) {
  const [value, setValue] = useState(start);
  return (
    <>
      <Field id="when" label="When">
        <DateField
          id="when"
          value={value}
          required={required}
          min={min}
          max={max}
          onChange={(iso) => {
            setValue(iso);
            onChange(iso);
          }}
        />
      </Field>
      <button type="button" onClick={() => setValue('2027-01-02')}>
        outside
      </button>
    </>
  );
}

function mount(start = '2026-12-15', props: { required?: boolean; min?: string; max?: string } = {}) {
  const onChange = vi.fn();
  render(<Harness start={start} onChange={onChange} {...props} />);
  const box = screen.getByLabelText('When') as HTMLInputElement;
  return { box, onChange };
}

const key = (target: Element, k: string, extra: object = {}) => fireEvent.keyDown(target, { key: k, ...extra });

describe('DateField', () => {
  it.each([
    ['DD-MM-YYYY', '15-12-2026'],
    ['DD/MM/YYYY', '15/12/2026'],
    ['MM/DD/YYYY', '12/15/2026'],
    ['YYYY-MM-DD', '2026-12-15'],
  ])('shows the date in the region format %s', (dateFormat, shown) => {
    applyRegional({ ...regionalDefaults, dateFormat });
    const { box } = mount();
    expect(box.value).toBe(shown);
    expect(box.placeholder).toBe(dateFormat);
  });

  it('hands on each date typed, with or without separators, and shows it in the format once left', () => {
    const { box, onChange } = mount('');
    fireEvent.change(box, { target: { value: '0301202' } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(box, { target: { value: '03012027' } });
    expect(onChange).toHaveBeenLastCalledWith('2027-01-03');
    fireEvent.blur(box);
    expect(box.value).toBe('03-01-2027');
    fireEvent.change(box, { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith('');
  });

  it('marks an impossible date with the field error line and keeps the last date', () => {
    const { box, onChange } = mount();
    fireEvent.change(box, { target: { value: '31-04-2026' } });
    expect(box.getAttribute('aria-invalid')).toBeNull();
    fireEvent.blur(box);
    expect(box.getAttribute('aria-invalid')).toBe('true');
    const line = document.getElementById(box.getAttribute('aria-describedby') ?? '');
    expect(line?.textContent).toBe('Not a date of the calendar. Type it as DD-MM-YYYY.');
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(box, { target: { value: '30-04-2026' } });
    expect(box.getAttribute('aria-invalid')).toBeNull();
    expect(onChange).toHaveBeenLastCalledWith('2026-04-30');
  });

  it('refuses an emptied box when a date is required', () => {
    const { box, onChange } = mount('2026-12-15', { required: true });
    fireEvent.change(box, { target: { value: '' } });
    fireEvent.blur(box);
    expect(box.getAttribute('aria-invalid')).toBe('true');
    expect(onChange).not.toHaveBeenCalled();
  });

  it('takes a date set from outside', () => {
    const { box } = mount();
    fireEvent.click(screen.getByRole('button', { name: 'outside' }));
    expect(box.value).toBe('02-01-2027');
  });

  // A list's first answer can set the box's date while the cashier has begun typing one.
  it('leaves a date being typed when one is set from outside, and selects one set into the focused box', () => {
    const { box, onChange } = mount('');
    box.focus();
    fireEvent.change(box, { target: { value: '1' } });
    fireEvent.click(screen.getByRole('button', { name: 'outside' }));
    expect(box.value).toBe('1');
    fireEvent.change(box, { target: { value: '16-12-2027' } });
    expect(onChange).toHaveBeenLastCalledWith('2027-12-16');
    cleanup();

    const empty = mount('').box;
    empty.focus();
    fireEvent.click(screen.getByRole('button', { name: 'outside' }));
    expect(empty.value).toBe('02-01-2027');
    expect([empty.selectionStart, empty.selectionEnd]).toEqual([0, 10]);
  });

  it.each([
    ['ArrowUp', '2026-12-16'],
    ['ArrowDown', '2026-12-14'],
    ['PageUp', '2027-01-15'],
    ['PageDown', '2026-11-15'],
  ])('%s in the box moves the date to %s', (k, iso) => {
    const { box, onChange } = mount();
    key(box, k);
    expect(onChange).toHaveBeenLastCalledWith(iso);
  });

  it('the arrows and Page keys stop at the first and last date allowed', () => {
    const { box, onChange } = mount('2026-12-15', { min: '2026-11-20', max: '2026-12-15' });
    key(box, 'ArrowUp');
    expect(onChange).not.toHaveBeenCalled();
    key(box, 'ArrowDown');
    expect(onChange).toHaveBeenLastCalledWith('2026-12-14');
    key(box, 'PageUp');
    expect(onChange).toHaveBeenLastCalledWith('2026-12-15');
    key(box, 'PageDown');
    expect(onChange).toHaveBeenLastCalledWith('2026-11-20');
  });

  it.each([
    [{ min: '2026-12-01', max: '2026-12-31' }, '28-02-2027', 'Choose a date from 01-12-2026 to 31-12-2026.'],
    [{ max: '2026-12-16' }, '17-12-2026', 'Choose a date on or before 16-12-2026.'],
    [{ min: '2026-12-10' }, '09-12-2026', 'Choose a date on or after 10-12-2026.'],
  ])('refuses a date typed outside %j with the field error, keeping the text and the last date', (limits, typed, said) => {
    const { box, onChange } = mount('2026-12-15', limits);
    box.focus();
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.blur(box);
    expect(onChange).not.toHaveBeenCalled();
    expect(box.value).toBe(typed);
    expect(box.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(box.getAttribute('aria-describedby')!.split(' ')[0])?.textContent).toBe(said);
  });

  it('picks from the calendar by keyboard: arrows by day and week, Page keys by month, Enter picks', () => {
    const { box, onChange } = mount();
    key(box, 'ArrowDown', { altKey: true });
    const popup = screen.getByRole('dialog', { name: 'Choose a date' });
    expect(document.activeElement?.textContent).toBe('15');
    key(popup, 'ArrowRight');
    key(popup, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('23');
    key(popup, 'PageDown');
    expect(screen.getByRole('grid').getAttribute('aria-label')).toBe('January 2027');
    key(popup, 'ArrowLeft');
    key(popup, 'Enter');
    expect(onChange).toHaveBeenLastCalledWith('2027-01-22');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(box.value).toBe('22-01-2027');
  });

  it('Escape and a click outside close the calendar without a change', () => {
    const { onChange } = mount();
    const toggle = screen.getByRole('button', { name: 'Choose a date' });
    fireEvent.click(toggle);
    key(screen.getByRole('dialog'), 'ArrowRight');
    key(screen.getByRole('dialog'), 'Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(toggle);
    fireEvent.click(toggle);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('offers only the days between min and max, and picks one by click', () => {
    const { onChange } = mount('2026-12-15', { min: '2026-12-10', max: '2026-12-20' });
    fireEvent.click(screen.getByRole('button', { name: 'Choose a date' }));
    const day = (n: string) => screen.getByRole('button', { name: new RegExp(`December ${n}, 2026`) }) as HTMLButtonElement;
    expect([day('9').disabled, day('10').disabled, day('20').disabled, day('21').disabled]).toEqual([true, false, false, true]);
    fireEvent.click(day('18'));
    expect(onChange).toHaveBeenLastCalledWith('2026-12-18');
  });
});
