import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { GstMode, InvoiceSettings, PageSize } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { bpToPercentText, percentToBp } from '../../lib/percent';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { CheckRow } from '../../ui/CheckRow';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { digitsOnly, wholeNumber } from './digits';
import { refusedFields, type FieldsByRefusal } from './refusedFields';
import { SaveBar } from './SaveBar';
import { useSettingsRecord } from './useSettingsRecord';

const pageSizes: PageSize[] = ['a4', 'a5', 'a6', 'thermal80'];

type OptionFlag =
  | 'roundToRupee'
  | 'autoPrint'
  | 'sellZeroStock'
  | 'itemizedDiscounts'
  | 'salesPersonEnabled'
  | 'serviceChargesEnabled'
  | 'shippingEnabled'
  | 'additionalTextEnabled'
  | 'additionalTextOnInvoice'
  | 'cnicOnInvoice'
  | 'walkinDockMen';

const optionFlags: OptionFlag[] = [
  'roundToRupee',
  'autoPrint',
  'sellZeroStock',
  'itemizedDiscounts',
  'salesPersonEnabled',
  'serviceChargesEnabled',
  'shippingEnabled',
  'additionalTextEnabled',
  'additionalTextOnInvoice',
  'cnicOnInvoice',
  'walkinDockMen',
];

const fieldsByRefusal: FieldsByRefusal = {
  'errors.invoicePrefix': ['is-invoicePrefix'],
  // One text for both formats: the refusal does not say which one lacks its number.
  'errors.numberFormat': ['is-invoiceNumberFormat', 'is-gstInvoiceNumberFormat'],
  'errors.gstRate': ['is-gstRate'],
};

/** Paper, numbering, counter pricing, tax, bays, delivery, credit and the invoice options. */
export function InvoiceSettingsTab() {
  const { t } = useTranslation();
  const gst = useModule('gst');
  const credit = useModule('credit');
  const record = useSettingsRecord({
    query: queries.invoiceSettings(),
    toDraft: (stored) => stored,
    save: (edited) => api.saveInvoiceSettings(edited),
    // The counter reads the invoice settings from its context.
  });
  // Null shows the rate of the copy; once typed in, the text stays as typed, even after a save.
  const [rateText, setRateText] = useState<string | null>(null);

  if (record.loadError) return <Alert variant="destructive">{errorText(t, record.loadError)}</Alert>;
  const edited = record.draft;
  if (!edited) return null;

  const set = <K extends keyof InvoiceSettings>(field: K, value: InvoiceSettings[K]) => record.edit((r) => ({ ...r, [field]: value }));

  const refused = refusedFields(record.saving.error, fieldsByRefusal);
  const marked = (id: string) => (refused.includes(id) ? 'true' : undefined);

  // A text that is not a number leaves the rate as it was; an empty one is 0.
  const typeRate = (text: string) => {
    setRateText(text);
    const bp = text.trim() === '' ? 0 : percentToBp(text);
    if (bp !== null) set('gstRateBp', bp);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>{t('invoiceSettings.title')}</CardTitle>
      </CardHeader>
      <CardContent>
        <form onSubmit={record.submit} className="flex flex-col gap-4">
          <div className="grid gap-4 md:grid-cols-2">
            <Field id="is-pageSize" label={t('setup.pageSize')}>
              <NativeSelect id="is-pageSize" value={edited.pageSize} onChange={(e) => set('pageSize', e.target.value as PageSize)}>
                {pageSizes.map((size) => (
                  <option key={size} value={size}>
                    {t(`setup.pageSizes.${size}`)}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="is-invoicePrefix" label={t('setup.invoicePrefix')}>
              <Input
                id="is-invoicePrefix"
                maxLength={textLimits.invoicePrefix}
                aria-invalid={marked('is-invoicePrefix')}
                value={edited.invoicePrefix}
                onChange={(e) => set('invoicePrefix', e.target.value.toUpperCase())}
              />
            </Field>
            <Field id="is-invoiceNumberFormat" label={t('invoiceSettings.numberFormat')} hint={t('invoiceSettings.numberFormatHint')}>
              <Input
                id="is-invoiceNumberFormat"
                className="font-mono"
                maxLength={textLimits.numberFormat}
                aria-invalid={marked('is-invoiceNumberFormat')}
                value={edited.invoiceNumberFormat}
                onChange={(e) => set('invoiceNumberFormat', e.target.value)}
              />
            </Field>
            <Field id="is-priceEditMode" label={t('invoiceSettings.priceEdit')}>
              <NativeSelect id="is-priceEditMode" value={edited.priceEditMode} onChange={(e) => set('priceEditMode', e.target.value)}>
                <option value="catalog">{t('invoiceSettings.priceCatalog')}</option>
                <option value="editable">{t('invoiceSettings.priceEditable')}</option>
              </NativeSelect>
            </Field>
            {gst && (
              <>
                <Field id="is-gstRate" label={t('setup.gstRate')}>
                  <Input
                    id="is-gstRate"
                    inputMode="decimal"
                    aria-invalid={marked('is-gstRate')}
                    value={rateText ?? bpToPercentText(edited.gstRateBp)}
                    onChange={(e) => typeRate(e.target.value)}
                  />
                </Field>
                <Field id="is-gstMode" label={t('setup.gstMode')}>
                  <NativeSelect id="is-gstMode" value={edited.gstMode} onChange={(e) => set('gstMode', e.target.value as GstMode)}>
                    <option value="inclusive">{t('setup.gstInclusive')}</option>
                    <option value="exclusive">{t('setup.gstExclusive')}</option>
                  </NativeSelect>
                </Field>
                <Field id="is-gstInvoiceNumberFormat" label={t('invoiceSettings.gstFormat')} hint={t('invoiceSettings.gstFormatHint')}>
                  <Input
                    id="is-gstInvoiceNumberFormat"
                    className="font-mono"
                    maxLength={textLimits.numberFormat}
                    aria-invalid={marked('is-gstInvoiceNumberFormat')}
                    value={edited.gstInvoiceNumberFormat}
                    onChange={(e) => set('gstInvoiceNumberFormat', e.target.value)}
                  />
                </Field>
              </>
            )}
            <Field id="is-dockStations" label={t('invoiceSettings.dockStations')} hint={t('invoiceSettings.dockStationsHint')}>
              <Input
                id="is-dockStations"
                inputMode="numeric"
                value={String(edited.dockStations)}
                onChange={(e) => set('dockStations', wholeNumber(digitsOnly(e.target.value)))}
              />
            </Field>
            {edited.shippingEnabled && (
              <Field id="is-shippingDefault" label={t('invoiceSettings.shippingDefault')}>
                <AmountInput
                  id="is-shippingDefault"
                  value={edited.shippingDefaultPaisa}
                  onChange={(paisa) => set('shippingDefaultPaisa', paisa ?? 0)}
                />
              </Field>
            )}
            {credit && (
              <Field id="is-creditLimit" label={t('invoiceSettings.creditLimit')} hint={t('invoiceSettings.creditLimitHint')}>
                <AmountInput
                  id="is-creditLimit"
                  optional
                  value={edited.defaultCreditLimitPaisa}
                  onChange={(paisa) => set('defaultCreditLimitPaisa', paisa)}
                />
              </Field>
            )}
            {edited.additionalTextEnabled && (
              <Field id="is-additionalCaption" label={t('invoiceSettings.additionalCaption')}>
                <Input
                  id="is-additionalCaption"
                  dir="auto"
                  maxLength={textLimits.additionalTextCaption}
                  value={edited.additionalTextCaption}
                  onChange={(e) => set('additionalTextCaption', e.target.value)}
                />
              </Field>
            )}
            <fieldset className="flex flex-col gap-2 md:col-span-2">
              <legend className="mb-2 text-sm font-medium">{t('invoiceSettings.options')}</legend>
              <div className="grid gap-2 md:grid-cols-2">
                {optionFlags.map((flag) => (
                  <CheckRow
                    key={flag}
                    id={`is-${flag}`}
                    label={t(`invoiceSettings.flags.${flag}`)}
                    checked={edited[flag]}
                    onChange={(on) => set(flag, on)}
                  />
                ))}
              </div>
            </fieldset>
          </div>
          <SaveBar saving={record.saving} />
        </form>
      </CardContent>
    </Card>
  );
}
