import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { inKindOrder } from './reminderFields';
import { ReminderRuleCard } from './ReminderRuleCard';

/** The rules that fill the due list, one card per kind. */
export function RemindersTab() {
  const { t } = useTranslation();
  const rules = useQuery(queries.reminderRules());

  if (rules.isError) return <Alert variant="destructive">{errorText(t, rules.error)}</Alert>;
  return (
    <div className="flex max-w-4xl flex-col gap-4">
      <p className="text-muted-foreground">{t('reminders.hint')}</p>
      {/* New stored rules start every card over, dropping edits not saved. */}
      {inKindOrder(rules.data ?? []).map((rule) => (
        <ReminderRuleCard key={`${rule.kind}-${rules.dataUpdatedAt}`} stored={rule} />
      ))}
    </div>
  );
}
