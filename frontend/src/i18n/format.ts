// Money, numbers and quantities as the user reads and types them.
//
// Money is whole paisa and quantities whole milli-units from the native side to the screen and
// back: text is read digit by digit straight into integers, never through a floating-point
// number, so 1,250.75 is exactly 125075 paisa. Every formatter takes the regional record as an
// optional last argument and uses the current one when it is left out.

import type { RegionalSettings } from '../bridge/bindings.gen';
import { currentRegional, separatorsOf } from './regional';

const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);

/** Splits a string of digits (no sign) into groups: threes, or lakh/crore pairs for "indian". */
export function groupDigits(digits: string, numberFormat: string): string {
  const { group, indian } = separatorsOf(numberFormat);
  if (indian && digits.length > 3) {
    const head = digits.slice(0, -3);
    const pairs: string[] = [];
    for (let end = head.length; end > 0; end -= 2) pairs.unshift(head.slice(Math.max(0, end - 2), end));
    return [...pairs, digits.slice(-3)].join(group);
  }
  const threes: string[] = [];
  for (let end = digits.length; end > 0; end -= 3) threes.unshift(digits.slice(Math.max(0, end - 3), end));
  return threes.join(group);
}

/** A grouped number with at most `decimals` decimals (trailing zeros dropped). */
export function formatNumber(value: number, decimals = 3, r: RegionalSettings = currentRegional()): string {
  if (!Number.isFinite(value)) return '';
  const sign = value < 0 ? '-' : '';
  const [whole, fraction = ''] = Math.abs(value).toFixed(decimals).split('.');
  const kept = fraction.replace(/0+$/, '');
  const { decimal } = separatorsOf(r.numberFormat);
  return sign + groupDigits(whole, r.numberFormat) + (kept ? decimal + kept : '');
}

/** An amount without the currency symbol, as print layouts' columns show it. */
export function formatAmount(paisa: number, r: RegionalSettings = currentRegional()): string {
  if (!Number.isFinite(paisa)) return '';
  const sign = paisa < 0 ? '-' : '';
  const abs = Math.trunc(Math.abs(paisa));
  const rupees = Math.floor(abs / 100);
  const rest = abs % 100;
  const { decimal } = separatorsOf(r.numberFormat);
  const fraction = rest === 0 && r.moneyDecimals === 0 ? '' : decimal + String(rest).padStart(2, '0');
  return sign + groupDigits(String(rupees), r.numberFormat) + fraction;
}

/** An amount with the currency symbol placed as the region wants it. */
export function formatMoney(paisa: number, r: RegionalSettings = currentRegional()): string {
  const amount = formatAmount(paisa, r);
  const symbol = r.currencySymbol;
  const gap = r.symbolSpace ? ' ' : '';
  if (!symbol) return amount;
  if (r.symbolAfter) return amount + gap + symbol;
  if (amount.startsWith('-') && !r.symbolSpace) return '-' + symbol + amount.slice(1);
  return symbol + gap + amount;
}

/**
 * Reads typed money into paisa: with or without the symbol, with the region's group marks, at
 * most two decimals, optionally negative. Answers null for anything else, and for amounts too
 * large to hold exactly.
 */
export function parseMoney(text: string, r: RegionalSettings = currentRegional()): number | null {
  let t = text.trim();
  if (r.currencySymbol) t = t.split(r.currencySymbol).join(' ');
  t = t
    .trim()
    .replace(/^[^0-9.,-]+/, '')
    .replace(/[^0-9.,]+$/, '')
    .trim();
  const negative = t.startsWith('-');
  if (negative) t = t.slice(1);
  t = t.replace(/[\s\u00a0\u202f']/g, '');

  const { group, decimal } = separatorsOf(r.numberFormat);
  if (decimal === ',') {
    if (t.includes(',')) t = t.replace(/\./g, '').replace(',', '.');
    else if (group === '.' && /^\d{1,3}(\.\d{3})+$/.test(t)) t = t.replace(/\./g, '');
  } else {
    t = t.replace(/,/g, '');
  }

  const m = /^(\d*)(?:\.(\d{1,2}))?$/.exec(t);
  if (!m || (m[1] === '' && m[2] === undefined)) return null;
  const value = BigInt(m[1] || '0') * 100n + BigInt((m[2] ?? '').padEnd(2, '0'));
  if (value > MAX_SAFE) return null;
  const paisa = Number(value);
  return negative && paisa !== 0 ? -paisa : paisa;
}

/** The plain text an amount box starts with: no grouping, no symbol, decimals only when needed. */
export function moneyInputText(paisa: number | null, r: RegionalSettings = currentRegional()): string {
  if (paisa === null) return '';
  const sign = paisa < 0 ? '-' : '';
  const abs = Math.trunc(Math.abs(paisa));
  const rest = abs % 100;
  const { decimal } = separatorsOf(r.numberFormat);
  return sign + String(Math.floor(abs / 100)) + (rest === 0 ? '' : decimal + String(rest).padStart(2, '0'));
}

/** Milli-units as a plain decimal ("1.5"): no grouping and always a full stop, whatever the region. */
export function formatQty(milli: number): string {
  const sign = milli < 0 ? '-' : '';
  const abs = Math.trunc(Math.abs(milli));
  const rest = String(abs % 1000)
    .padStart(3, '0')
    .replace(/0+$/, '');
  return sign + String(Math.floor(abs / 1000)) + (rest ? '.' + rest : '');
}

/** Reads a quantity typed with a full stop and at most three decimals into milli-units. */
export function parseQty(text: string): number | null {
  const m = /^(-)?(\d+)(?:\.(\d{1,3}))?$/.exec(text.trim());
  if (!m) return null;
  const value = BigInt(m[2]) * 1000n + BigInt((m[3] ?? '').padEnd(3, '0'));
  if (value > MAX_SAFE) return null;
  const milli = Number(value);
  return m[1] && milli !== 0 ? -milli : milli;
}
