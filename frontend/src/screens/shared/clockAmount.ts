import i18n from '../../i18n/i18n';

/** How far the clock is behind, in the largest unit that reads well: days from two days, hours from two hours. */
export function formatClockAmount(minutes: number): string {
  if (minutes >= 2880) return i18n.t('clock.days', { count: Math.floor(minutes / 1440) });
  if (minutes >= 120) return i18n.t('clock.hours', { count: Math.floor(minutes / 60) });
  return i18n.t('clock.minutes', { count: minutes });
}
