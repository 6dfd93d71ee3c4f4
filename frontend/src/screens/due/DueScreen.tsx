import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';

import type { DueFilter, DueList } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { usePrint } from '../../print/usePrint';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { TabBar } from '../../ui/TabBar';
import { copyToClipboard, saveFileDialog } from '../../ui/shell';
import { useDebounced } from '../../ui/useDebounced';
import { DueFilters, emptyDueFilter, type DueFilterFields } from './DueFilters';
import { DuePrint } from './DuePrint';
import { DueTable } from './DueTable';
import { countOf, dueKinds, exportFileName, exportHeaders, isCustomerKind, kindFromParam, type DueKind } from './dueKinds';

const typingDelayMs = 250;
const shopFreshForMs = 60_000;

interface Message {
  ok: boolean;
  text: string;
}

/** The filter the list is asked for: the kind from the address and the typed fields, settled. */
function dueFilter(kind: DueKind, fields: DueFilterFields, q: string, area: string): DueFilter {
  return {
    kind,
    dateTo: fields.dateTo || null,
    dateFrom: null,
    // The chosen type stays for the vehicle kinds, but the customer kinds have no vehicle.
    vehicleType: isCustomerKind(kind) ? null : fields.vehicleType || null,
    area,
    q,
    includeDismissed: fields.includeDismissed,
  };
}

/** The shop's call list: who is due, by kind, with each call's result, printing and export. */
export function DueScreen() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const print = usePrint();
  const [params, setParams] = useSearchParams();
  const kind = kindFromParam(params.get('tab'));
  const [fields, setFields] = useState<DueFilterFields>(emptyDueFilter);
  const q = useDebounced(fields.q, typingDelayMs);
  const area = useDebounced(fields.area, typingDelayMs);
  const [message, setMessage] = useState<Message | null>(null);

  const filter = dueFilter(kind, fields, q, area);
  const list = useQuery({ ...queries.due(filter), staleTime: 0, placeholderData: keepPreviousData });
  const answer: DueList | undefined = list.data;
  const hasRows = (answer?.rows.length ?? 0) > 0;

  const chooseKind = (id: string) => setParams({ tab: id }, { replace: true });

  const copyPhone = (phone: string) => {
    copyToClipboard(phone).then(
      () => setMessage({ ok: true, text: t('due.copied', { phone }) }),
      () => undefined,
    );
  };

  const exportCsv = async () => {
    if (!answer) return;
    try {
      const path = await saveFileDialog({
        defaultPath: exportFileName(kind, answer.today),
        filters: [{ name: 'CSV', extensions: ['csv'] }],
      });
      if (!path) return;
      const count = await api.exportDue(filter, exportHeaders(t), path);
      setMessage({ ok: true, text: t('csv.exported', { count, path }) });
    } catch (e) {
      setMessage({ ok: false, text: errorText(t, e) });
    }
  };

  const printList = async () => {
    if (!answer) return;
    try {
      const shop = await queryClient.fetchQuery({ ...queries.shopProfile(), staleTime: shopFreshForMs });
      await print(<DuePrint title={t(`due.kinds.${kind}`)} list={answer} shopName={shop.profile.shopName} />, 'a4');
    } catch {
      // A list that does not print shows nothing: the screen is still there to read.
    }
  };

  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex items-center justify-between gap-4">
        <h1 className="text-3xl font-semibold">{t('due.title')}</h1>
        <div className="flex gap-2">
          <Button variant="outline" disabled={!hasRows} onClick={() => void printList()}>
            {t('due.print')}
          </Button>
          <Button variant="outline" disabled={!hasRows} onClick={() => void exportCsv()}>
            {t('csv.export')}
          </Button>
        </div>
      </div>
      <TabBar
        label={t('due.title')}
        value={kind}
        onChange={chooseKind}
        tabs={dueKinds.map((id) => ({ id, label: `${t(`due.kinds.${id}`)} (${countOf(answer?.counts, id)})` }))}
      />
      <DueFilters value={fields} onChange={setFields} shownDateTo={answer?.dateTo ?? ''} showVehicleType={!isCustomerKind(kind)} />
      {message && (
        <Alert variant={message.ok ? 'default' : 'destructive'} className="break-all">
          {message.text}
        </Alert>
      )}
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <DueTable kind={kind} rows={answer?.rows ?? []} loaded={answer !== undefined} onCopyPhone={copyPhone} />
    </div>
  );
}
