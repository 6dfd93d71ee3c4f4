// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../../i18n/i18n';
import type { RegionalSettings } from '../../../bridge/bindings.gen';
import { regionFromCountry } from './countryPresets';
import { RegionForm } from './RegionForm';

afterEach(cleanup);

const onCountry = vi.fn();
let latest: RegionalSettings;

function Editor({ start }: { start: RegionalSettings }) {
  const [value, setValue] = useState(start);
  useEffect(() => {
    latest = value;
  });
  return <RegionForm value={value} onChange={setValue} onCountry={onCountry} />;
}

const control = (field: string) => document.getElementById(`region-${field}`) as HTMLInputElement;
const change = (field: string, value: string) => fireEvent.change(control(field), { target: { value } });

describe('RegionForm', () => {
  it('fills everything from a chosen country but keeps the time zone', () => {
    render(<Editor start={regionFromCountry('PK', 'Asia/Dubai')} />);
    change('country', 'DE');
    expect(latest).toEqual(regionFromCountry('DE', 'Asia/Dubai'));
    expect(onCountry).toHaveBeenLastCalledWith('DE');
    expect(control('cashDenominations').value).toBe('500 200 100 50 20 10 5 2 1 0,50 0,20 0,10 0,05 0,02 0,01');
  });

  it('previews money and time in the record being edited', () => {
    render(<Editor start={regionFromCountry('US', 'Asia/Karachi')} />);
    const preview = () => screen.getByTestId('region-preview').textContent;
    expect(preview()).toBe('Looks like: $1,234,567.89 · $1,250.00 · 10/09/2026 18:05');
    change('moneyDecimals', '0');
    expect(preview()).toBe('Looks like: $1,234,567.89 · $1,250 · 10/09/2026 18:05');
    change('numberFormat', 'indian');
    change('symbolAfter', 'after');
    expect(preview()).toBe('Looks like: 12,34,567.89$ · 1,250$ · 10/09/2026 18:05');
  });

  it('upper-cases the currency code and drops anything but letters', () => {
    render(<Editor start={regionFromCountry('PK', 'UTC')} />);
    change('currencyCode', 'us1d');
    expect(latest.currencyCode).toBe('USD');
  });

  it('takes readable notes largest first, and keeps the old list while the text is unreadable', () => {
    render(<Editor start={regionFromCountry('PK', 'UTC')} />);
    change('cashDenominations', '20 50 20 100');
    expect(latest.cashDenominations).toEqual([10000, 5000, 2000]);
    expect(screen.queryByText(/Type the notes and coins/)).toBeNull();
    change('cashDenominations', '100 0 50');
    expect(latest.cashDenominations).toEqual([10000, 5000, 2000]);
    expect(control('cashDenominations').getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText(/Type the notes and coins as amounts above zero/)).toBeTruthy();
    change('country', 'GB');
    expect(control('cashDenominations').getAttribute('aria-invalid')).toBeNull();
  });
});
