import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { RetailSettings } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { useModule } from '../../app/StatusContext';
import { currentRegional } from '../../i18n/regional';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { digitsOnly } from './digits';
import { wholeOrZero } from './typedWhole';
import { useSettingsRecord } from './useSettingsRecord';

type WholeField =
  'returnPolicyDays' | 'scaleItemDigits' | 'scaleValueDigits' | 'loyaltyRupeesPerPoint' | 'loyaltyMinRedeemPoints' | 'loyaltyExpiryDays';

const prefixLength = 4;

function sameSettings(a: RetailSettings, b: RetailSettings): boolean {
  return (Object.keys(a) as (keyof RetailSettings)[]).every((key) => a[key] === b[key]);
}

/** Returns, weighing-scale labels and (with loyalty on) the points rates. */
export function RetailTab() {
  const { t } = useTranslation();
  const loyalty = useModule('loyalty');
  const stored = useQuery(queries.retailSettings()).data;
  const record = useSettingsRecord({
    query: queries.retailSettings(),
    toDraft: (s: RetailSettings) => s,
    save: (edited: RetailSettings) => api.saveRetailSettings(edited),
  });
  const edited = record.draft;
  if (!edited || !stored) return <p className="text-muted-foreground">{t('common.loading')}</p>;

  const cur = currentRegional().currencySymbol;
  const set = <K extends keyof RetailSettings>(field: K, value: RetailSettings[K]) => record.edit((r) => ({ ...r, [field]: value }));
  const whole = (field: WholeField, label: string, hint?: string) => (
    <Field id={`rt-${field}`} label={label} hint={hint}>
      <Input id={`rt-${field}`} inputMode="numeric" value={String(edited[field])} onChange={(e) => set(field, wholeOrZero(e.target.value))} />
    </Field>
  );

  return (
    <form onSubmit={record.submit} className="flex max-w-4xl flex-col gap-4">
      <Card>
        <CardHeader>
          <CardTitle>{t('retail.returns')}</CardTitle>
        </CardHeader>
        <CardContent className="max-w-xs">{whole('returnPolicyDays', t('retail.returnPolicyDays'), t('retail.returnPolicyHint'))}</CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>{t('retail.scale')}</CardTitle>
          <CardDescription>{t('retail.scaleHint')}</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 md:grid-cols-4">
          <Field id="rt-scaleBarcodePrefix" label={t('retail.scalePrefix')}>
            <Input
              id="rt-scaleBarcodePrefix"
              inputMode="numeric"
              maxLength={prefixLength}
              value={edited.scaleBarcodePrefix}
              onChange={(e) => set('scaleBarcodePrefix', digitsOnly(e.target.value).slice(0, prefixLength))}
            />
          </Field>
          {whole('scaleItemDigits', t('retail.scaleItemDigits'))}
          <Field id="rt-scaleValueKind" label={t('retail.scaleValueKind')}>
            <NativeSelect id="rt-scaleValueKind" value={edited.scaleValueKind} onChange={(e) => set('scaleValueKind', e.target.value)}>
              <option value="weight">{t('retail.weight')}</option>
              <option value="price">{t('retail.price', { cur })}</option>
            </NativeSelect>
          </Field>
          {whole('scaleValueDigits', t('retail.scaleValueDigits'))}
        </CardContent>
      </Card>
      {loyalty && (
        <Card>
          <CardHeader>
            <CardTitle>{t('retail.loyalty')}</CardTitle>
            <CardDescription>{t('retail.loyaltyHint', { cur })}</CardDescription>
          </CardHeader>
          <CardContent className="grid gap-4 md:grid-cols-4">
            {whole('loyaltyRupeesPerPoint', t('retail.rupeesPerPoint', { cur }))}
            <Field id="rt-loyaltyPointValuePaisa" label={t('retail.pointValue')}>
              <AmountInput
                id="rt-loyaltyPointValuePaisa"
                optional
                value={edited.loyaltyPointValuePaisa}
                onChange={(paisa) => set('loyaltyPointValuePaisa', paisa ?? 0)}
              />
            </Field>
            {whole('loyaltyMinRedeemPoints', t('retail.minRedeem'))}
            {whole('loyaltyExpiryDays', t('retail.expiryDays'), t('retail.expiryHint'))}
          </CardContent>
        </Card>
      )}
      <div>
        <Button type="submit" disabled={sameSettings(edited, stored) || record.saving.isPending}>
          {t('common.save')}
        </Button>
      </div>
      {record.saving.isSuccess && <Alert>{t('common.saved')}</Alert>}
      {record.saving.isError && <Alert variant="destructive">{errorText(t, record.saving.error)}</Alert>}
    </form>
  );
}
