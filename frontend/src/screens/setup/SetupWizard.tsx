import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { IndustryCard } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { systemTimeZone } from '../../i18n/dates';
import { applyRegional } from '../../i18n/regional';
import { Alert } from '../../ui/Alert';
import { AppLogo } from '../../ui/AppLogo';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardFooter } from '../../ui/CardFooter';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { AdminStep } from './AdminStep';
import { BusinessStep } from './BusinessStep';
import { InvoiceStep } from './InvoiceStep';
import { ModulesStep } from './ModulesStep';
import { RecoveryCodeScreen } from './RecoveryCodeScreen';
import { RegionStep } from './RegionStep';
import { buildSetupInput, newSetupForm, setupSteps, validateSetupStep, type SetupErrors, type SetupForm } from './setupForm';
import { ShopStep } from './ShopStep';
import { StartingDataStep } from './StartingDataStep';
import { StepPills } from './StepPills';

/**
 * The first-run wizard: seven steps over one form, sent whole with `complete_setup` at the end.
 * Nothing is stored before that; afterwards the owner's recovery code is shown once.
 */
export function SetupWizard() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<SetupForm>(() => newSetupForm(navigator.language ?? '', systemTimeZone()));
  const [stepIndex, setStepIndex] = useState(0);
  // The furthest step reached: the steps passed before it keep their tick when the owner goes back.
  const [reached, setReached] = useState(0);
  const [errors, setErrors] = useState<SetupErrors>({});

  const catalog = useQuery({ ...queries.industryCatalog(), staleTime: Infinity });
  const complete = useMutation({ mutationFn: (sent: SetupForm) => api.completeSetup(buildSetupInput(sent)) });

  // Money, dates and the tax words follow the country being set up on every step.
  applyRegional(form.region);

  // A change may be the fix of a refused setup, so the refusal's banner goes with it.
  const update = (change: Partial<SetupForm>) => {
    setForm((f) => ({ ...f, ...change }));
    if (complete.isError) complete.reset();
  };
  const step = setupSteps[stepIndex];
  // A new step takes the focus to its first control (unless the step placed it itself): the
  // button pressed may have been a click that left the focus nowhere, where Space scrolls the page.
  const stepBox = useRef<HTMLDivElement>(null);
  const firstStep = useRef(true);
  useEffect(() => {
    if (firstStep.current) {
      firstStep.current = false;
      return;
    }
    const box = stepBox.current;
    if (!box || box.contains(document.activeElement)) return;
    box.querySelector<HTMLElement>('input:not([disabled]), select:not([disabled]), textarea:not([disabled]), button:not([disabled])')?.focus();
  }, [stepIndex]);
  const last = stepIndex === setupSteps.length - 1;
  const industries = catalog.data?.industries ?? [];
  const card = industries.find((c) => c.id === form.industry);

  const chooseIndustry = (c: IndustryCard) => {
    update({
      industry: c.id,
      modules: [...c.modules],
      pageSize: c.pageSize,
      creditAllowed: c.modules.includes('credit'),
      gstEnabled: c.modules.includes('gst'),
    });
    setErrors({});
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (complete.isPending) return;
    const found = validateSetupStep(step, form);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    if (last) {
      complete.mutate(form);
      return;
    }
    setStepIndex(stepIndex + 1);
    setReached(Math.max(reached, stepIndex + 1));
  };

  if (complete.isSuccess) {
    return (
      <div className="flex min-h-screen items-center justify-center bg-muted p-6">
        <RecoveryCodeScreen result={complete.data} onStart={() => void queryClient.invalidateQueries({ queryKey: queryKeys.appStatus })} />
      </div>
    );
  }

  const stepProps = { form, update, errors };
  return (
    <div className="flex min-h-screen justify-center bg-muted p-6">
      <form noValidate onSubmit={submit} className="flex w-full max-w-4xl flex-col gap-6">
        <header className="flex items-center gap-4">
          <AppLogo className="h-12 w-12" />
          <div>
            <h1 className="text-2xl font-bold">{t('setup.title')}</h1>
            <p className="text-muted-foreground">{t('setup.subtitle')}</p>
          </div>
        </header>
        <StepPills current={step} reached={setupSteps[reached]} />
        <Card>
          <CardHeader>
            <CardTitle>{t(`setup.steps.${step}`)}</CardTitle>
            <CardDescription>{t('setup.stepOf', { step: stepIndex + 1, total: setupSteps.length })}</CardDescription>
          </CardHeader>
          <CardContent className="flex flex-col gap-4">
            <div ref={stepBox} className="contents">
              {step === 'region' && <RegionStep {...stepProps} />}
              {step === 'shop' && <ShopStep {...stepProps} />}
              {step === 'business' && <BusinessStep {...stepProps} industries={industries} onChoose={chooseIndustry} />}
              {step === 'modules' && catalog.data && card && <ModulesStep {...stepProps} modules={catalog.data.modules} />}
              {step === 'admin' && <AdminStep {...stepProps} />}
              {step === 'invoice' && <InvoiceStep {...stepProps} />}
              {step === 'data' && card && <StartingDataStep {...stepProps} card={card} />}
            </div>
            {complete.isError && <Alert variant="destructive">{errorText(t, complete.error)}</Alert>}
          </CardContent>
          <CardFooter className="justify-between">
            <Button variant="outline" disabled={stepIndex === 0 || complete.isPending} onClick={() => setStepIndex(stepIndex - 1)}>
              {t('common.back')}
            </Button>
            <Button type="submit" disabled={complete.isPending}>
              {t(last ? 'setup.finish' : 'common.next')}
            </Button>
          </CardFooter>
        </Card>
      </form>
    </div>
  );
}
