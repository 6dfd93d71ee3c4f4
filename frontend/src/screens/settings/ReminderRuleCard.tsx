import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ReminderRule } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { extraFields, sameRule } from './reminderFields';
import { wholeOrNull, wholeOrZero } from './typedWhole';

/** One reminder rule: on or off, how early it shows, and its kind's intervals or amount. */
export function ReminderRuleCard({ stored }: { stored: ReminderRule }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [rule, setRule] = useState(stored);
  const save = useMutation({
    mutationFn: (edited: ReminderRule) => api.saveReminderRule(edited),
    onSuccess: (rules) => queryClient.setQueryData(queryKeys.reminderRules, rules),
  });

  const set = <K extends keyof ReminderRule>(field: K, value: ReminderRule[K]) => setRule((r) => ({ ...r, [field]: value }));
  const id = (field: string) => `rule-${rule.kind}-${field}`;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    save.mutate(rule);
  };

  return (
    <Card data-testid={`rule-${rule.kind}`}>
      <CardContent className="pt-6">
        <form onSubmit={submit} className="flex flex-col gap-3">
          <label className="flex items-start gap-3">
            <input type="checkbox" className="mt-1 h-5 w-5" checked={rule.isEnabled} onChange={(e) => set('isEnabled', e.target.checked)} />
            <span>
              <span className="block text-lg font-semibold">{t(`due.kinds.${rule.kind}`)}</span>
              <span className="block text-sm text-muted-foreground">{t(`reminders.about.${rule.kind}`)}</span>
            </span>
          </label>
          <div className="flex flex-wrap items-end gap-4">
            <Field id={id('daysBefore')} label={t('reminders.daysBefore')} className="w-40">
              <Input
                id={id('daysBefore')}
                inputMode="numeric"
                value={String(rule.daysBefore)}
                onChange={(e) => set('daysBefore', wholeOrZero(e.target.value))}
              />
            </Field>
            {extraFields[rule.kind]?.map((field) => (
              <Field key={field} id={id(field)} label={t(`reminders.${field}`)} className="w-44">
                {field === 'thresholdPaisa' ? (
                  <AmountInput id={id(field)} value={rule.thresholdPaisa} onChange={(paisa) => set('thresholdPaisa', paisa)} />
                ) : (
                  <Input
                    id={id(field)}
                    inputMode="numeric"
                    value={rule[field] === null ? '' : String(rule[field])}
                    onChange={(e) => set(field, wholeOrNull(e.target.value))}
                  />
                )}
              </Field>
            ))}
            <Button type="submit" disabled={sameRule(rule, stored) || save.isPending}>
              {t('common.save')}
            </Button>
          </div>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
        </form>
      </CardContent>
    </Card>
  );
}
