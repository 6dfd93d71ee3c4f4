// What every printed document needs besides its own record: the shop's name and contacts, and
// the invoice and print settings. A copy younger than a minute is printed from as it is, so a
// run of prints at the counter reads each record once.

import type { QueryClient } from '@tanstack/react-query';

import type { InvoiceSettings, ShopProfileView } from '../bridge/bindings.gen';
import { queries } from '../bridge/queries';

export interface PrintSettings {
  shop: ShopProfileView;
  settings: InvoiceSettings;
}

const freshFor = 60_000;

export async function loadPrintSettings(client: QueryClient): Promise<PrintSettings> {
  const [shop, settings] = await Promise.all([
    client.fetchQuery({ ...queries.shopProfile(), staleTime: freshFor }),
    client.fetchQuery({ ...queries.invoiceSettings(), staleTime: freshFor }),
  ]);
  return { shop, settings };
}
