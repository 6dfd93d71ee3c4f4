import { useTranslation } from 'react-i18next';

import type { InvoicePreview } from '../../bridge/bindings.gen';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';
import { TotalsRow } from './TotalsRow';

/** The goods coming back in an exchange and how the difference is settled. */
export interface ExchangeState {
  /** The invoice the goods came back from. */
  invoiceNo: string;
  valuePaisa: number;
  /** "refunded" or "store_credit". */
  settlement: string;
  onSettlement: (settlement: string) => void;
}

export interface ExchangeFiguresProps {
  exchange: ExchangeState;
  preview: InvoicePreview | null;
  customerChosen: boolean;
}

/**
 * What the goods back are worth against the new bill: either what is left to give back (in
 * cash, or as store credit for a known customer) or what the customer still pays.
 */
export function ExchangeFigures({ exchange, preview, customerChosen }: ExchangeFiguresProps) {
  const { t } = useTranslation();
  const left = preview?.exchangeLeftPaisa ?? 0;
  return (
    <div data-testid="exchange-panel" className="grid gap-2 border-t pt-2">
      <TotalsRow label={t('pos.exchangeCredit', { no: exchange.invoiceNo })} paisa={-exchange.valuePaisa} strong />
      {left > 0 ? (
        <>
          <TotalsRow label={t('pos.exchangeGiveBack')} paisa={left} strong />
          <Field id="exchange-settlement" label={t('pos.exchangeSettlement')}>
            <NativeSelect id="exchange-settlement" value={exchange.settlement} onChange={(e) => exchange.onSettlement(e.target.value)}>
              <option value="refunded">{t('pos.exchangeCash')}</option>
              {customerChosen && <option value="store_credit">{t('pos.exchangeStoreCredit')}</option>}
            </NativeSelect>
          </Field>
        </>
      ) : (
        preview && <TotalsRow label={t('pos.exchangeToPay')} paisa={preview.totals.totalPaisa - preview.exchangeUsedPaisa} strong />
      )}
    </div>
  );
}
