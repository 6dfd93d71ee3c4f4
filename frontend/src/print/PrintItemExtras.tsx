import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';

import type { StoredItem } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';

type ExtrasOf = Pick<StoredItem, 'serials' | 'batches' | 'tyrePositions' | 'warrantyEndsOn'>;

/**
 * A line's warranty, fitted tyre positions, serial numbers and batches, under its description. The
 * serial numbers are in the page's typeface, each kept on one line: the window's engine draws a
 * system monospaced face with its letters' widths rounded to whole pixels (7 px in place of 7.5),
 * and the engines break a number like "TPS-2611-00003" after different hyphens, so a long list
 * took other lines in each and the pages broke apart. Each number's comma is inside its span: one
 * engine kerns a comma to the digit before it across a span's edge and the other does not, which
 * made the window's list nearly 1% longer and broke an A6 page at another number.
 */
export function PrintItemExtras({ item }: { item: ExtrasOf }) {
  const { t } = useTranslation();
  const positions = item.tyrePositions.split(/\s+/).filter(Boolean);
  const positionNames = positions.map((code) => t(`pos.positions.${code}`, { defaultValue: code }));
  if (!item.serials.length && !item.batches.length && !positions.length && !item.warrantyEndsOn) return null;
  return (
    <div style={{ fontSize: '0.85em' }}>
      {item.warrantyEndsOn && <div>{t('print.warrantyUntil', { date: formatDate(item.warrantyEndsOn) })}</div>}
      {positions.length > 0 && (
        <div>
          {t('print.tyrePositions')}: {positionNames.join(', ')}
        </div>
      )}
      {item.serials.length > 0 && (
        <div>
          {t('print.serials')}:{' '}
          {item.serials.map((serial, i) => (
            <Fragment key={i}>
              {i > 0 && ' '}
              <span style={{ whiteSpace: 'nowrap' }}>{i < item.serials.length - 1 ? `${serial},` : serial}</span>
            </Fragment>
          ))}
        </div>
      )}
      {item.batches.length > 0 && (
        <div>
          {t('print.batches')}: {item.batches.join(', ')}
        </div>
      )}
    </div>
  );
}
