import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import type { CustomerPickerComponent } from '../shared/CustomerPickerSlot';
import { CounterSale } from './CounterSale';

export interface CounterScreenProps {
  customerPicker?: CustomerPickerComponent;
}

/** The counter: loads what a sale needs once, then runs sales on it. */
export function CounterScreen({ customerPicker }: CounterScreenProps) {
  const { t } = useTranslation();
  const context = useQuery(queries.posContext());

  if (context.isPending) return <p className="text-muted-foreground">{t('common.loading')}</p>;
  if (context.isError) return <Alert variant="destructive">{errorText(t, context.error)}</Alert>;
  return <CounterSale context={context.data} customerPicker={customerPicker} />;
}
