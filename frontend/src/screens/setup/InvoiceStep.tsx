import { useTranslation } from 'react-i18next';

import type { GstMode, PageSize } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { CheckRow } from '../../ui/CheckRow';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { invoiceNumberExample, rateChars } from './setupForm';
import type { StepProps } from './stepProps';

const pageSizes: PageSize[] = ['a4', 'a5', 'a6', 'thermal80'];
const gstModes: GstMode[] = ['inclusive', 'exclusive'];

/** The main invoice settings: paper, number prefix, tax, service charges, credit and zero stock. */
export function InvoiceStep({ form, update, errors }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Field id="setup-pageSize" label={t('setup.pageSize')}>
        <NativeSelect id="setup-pageSize" value={form.pageSize} onChange={(e) => update({ pageSize: e.target.value as PageSize })}>
          {pageSizes.map((size) => (
            <option key={size} value={size}>
              {t(`setup.pageSizes.${size}`)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <Field
        id="setup-invoicePrefix"
        label={t('setup.invoicePrefix')}
        hint={t('setup.invoicePrefixHint', { example: invoiceNumberExample(form.invoicePrefix) })}
        error={errors.invoicePrefix ? t(errors.invoicePrefix) : undefined}
      >
        <Input
          id="setup-invoicePrefix"
          maxLength={textLimits.invoicePrefix}
          className="uppercase"
          value={form.invoicePrefix}
          aria-invalid={errors.invoicePrefix ? 'true' : undefined}
          onChange={(e) => update({ invoicePrefix: e.target.value })}
        />
      </Field>
      <div className="flex flex-col gap-3 md:col-span-2">
        <CheckRow id="setup-gstEnabled" label={t('setup.gstEnabled')} checked={form.gstEnabled} onChange={(gstEnabled) => update({ gstEnabled })} />
        {form.gstEnabled && (
          <div className="grid gap-4 ps-8 md:grid-cols-2">
            <Field id="setup-gstRate" label={t('setup.gstRate')} error={errors.gstRate ? t(errors.gstRate) : undefined}>
              <Input
                id="setup-gstRate"
                inputMode="decimal"
                value={form.gstRate}
                aria-invalid={errors.gstRate ? 'true' : undefined}
                onChange={(e) => update({ gstRate: rateChars(e.target.value) })}
              />
            </Field>
            <fieldset className="flex flex-col gap-2">
              <legend className="text-sm font-medium">{t('setup.gstMode')}</legend>
              {gstModes.map((mode) => (
                <label key={mode} className="flex items-start gap-2">
                  <input
                    type="radio"
                    name="setup-gstMode"
                    className="mt-1 h-4 w-4"
                    checked={form.gstMode === mode}
                    onChange={() => update({ gstMode: mode })}
                  />
                  {t(mode === 'inclusive' ? 'setup.gstInclusive' : 'setup.gstExclusive')}
                </label>
              ))}
            </fieldset>
          </div>
        )}
        <CheckRow
          id="setup-serviceCharges"
          label={t('setup.serviceCharges')}
          checked={form.serviceCharges}
          onChange={(serviceCharges) => update({ serviceCharges })}
        />
        <CheckRow
          id="setup-creditAllowed"
          label={t('setup.creditAllowed')}
          checked={form.creditAllowed}
          onChange={(creditAllowed) => update({ creditAllowed })}
        />
        <CheckRow
          id="setup-sellZeroStock"
          label={t('setup.sellZeroStock')}
          hint={t('setup.sellZeroStockHint')}
          checked={form.sellZeroStock}
          onChange={(sellZeroStock) => update({ sellZeroStock })}
        />
      </div>
    </div>
  );
}
