import { useTranslation } from 'react-i18next';

import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { RegionForm } from '../shared/region/RegionForm';
import { presetStart } from './setupForm';
import type { StepProps } from './stepProps';

/** Country and currency: the region form, with the chosen country's wallets and tax rate as starting values. */
export function RegionStep({ form, update }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-5">
      <p className="text-muted-foreground">{t('region.stepIntro')}</p>
      <RegionForm value={form.region} onChange={(region) => update({ region })} onCountry={(code) => update(presetStart(code))} />
      <Field id="setup-paymentMethods" label={t('region.paymentMethods')} hint={t('region.paymentMethodsSetupHint')}>
        <Input id="setup-paymentMethods" dir="auto" value={form.paymentMethods} onChange={(e) => update({ paymentMethods: e.target.value })} />
      </Field>
    </div>
  );
}
