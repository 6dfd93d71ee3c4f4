import { describe, expect, it } from 'vitest';

import type { RegionalSettings } from '../bridge/bindings.gen';
import { formatDate, formatDateTime, formatTime, timeZoneList } from './dates';
import { regionalDefaults } from './regional';

const region = (over: Partial<RegionalSettings> = {}): RegionalSettings => ({ ...regionalDefaults, ...over });

describe('formatDate', () => {
  it.each([
    ['2026-10-09', 'DD-MM-YYYY', '09-10-2026'],
    ['2026-10-09', 'DD/MM/YYYY', '09/10/2026'],
    ['2026-10-09', 'MM/DD/YYYY', '10/09/2026'],
    ['2026-10-09', 'YYYY-MM-DD', '2026-10-09'],
    ['2026-10-09', 'something else', '09-10-2026'],
    // an instant gives the date of its UTC text, with no zone conversion
    ['2026-10-09T22:30:00.000Z', 'DD-MM-YYYY', '09-10-2026'],
    ['09/10/2026', 'DD-MM-YYYY', '09/10/2026'],
    ['', 'DD-MM-YYYY', ''],
  ])('%j as %s -> %j', (text, dateFormat, expected) => {
    expect(formatDate(text, region({ dateFormat }))).toBe(expected);
  });
});

describe('formatTime and formatDateTime', () => {
  it.each([
    ['2026-10-09T13:05:00.000Z', 'Asia/Karachi', 'DD-MM-YYYY', '09-10-2026 18:05'],
    // near midnight the shop's date differs from the UTC date
    ['2026-10-09T22:30:00.000Z', 'Asia/Karachi', 'DD-MM-YYYY', '10-10-2026 03:30'],
    ['2026-10-09T00:05:00.000Z', 'UTC', 'YYYY-MM-DD', '2026-10-09 00:05'],
    // a zone the platform does not know formats in UTC instead of failing
    ['2026-10-09T13:05:00.000Z', 'Not/AZone', 'DD/MM/YYYY', '09/10/2026 13:05'],
    ['not a time', 'Asia/Karachi', 'DD-MM-YYYY', ''],
  ])('%s in %s -> %j', (instant, timezone, dateFormat, expected) => {
    const r = region({ timezone, dateFormat });
    expect(formatDateTime(instant, r)).toBe(expected);
    expect(formatTime(instant, r)).toBe(expected.slice(-5).includes(':') ? expected.slice(-5) : '');
  });
});

describe('timeZoneList', () => {
  it('holds UTC and the shop zone once each, sorted by character code', () => {
    const zones = timeZoneList(region({ timezone: 'Asia/Karachi' }));
    expect(zones).toContain('UTC');
    expect(zones.filter((z) => z === 'Asia/Karachi')).toHaveLength(1);
    expect([...zones].sort()).toEqual(zones);
  });
});
