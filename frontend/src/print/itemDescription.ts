import type { TFunction } from 'i18next';

import type { StoredItem } from '../bridge/bindings.gen';

/** A line's printed description: a buy-back says so in front of what was bought back. */
export function itemDescription(item: Pick<StoredItem, 'kind' | 'description'>, t: TFunction): string {
  return item.kind === 'buyback' ? `${t('print.buyback')}: ${item.description}` : item.description;
}
