import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useStatus } from '../../app/StatusContext';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import type { CustomerPickerComponent } from '../shared/CustomerPickerSlot';
import { JobCardDialog } from './JobCardDialog';
import type { JobCardStart } from './jobCardForm';
import { JobColumn } from './JobColumn';
import { cardsByColumn, jobColumns } from './jobColumns';
import { LabourCommissionField } from './LabourCommissionField';

export interface JobBoardPageProps {
  /** Chooses the customer of a new job. */
  customerPicker: CustomerPickerComponent;
}

function isTypingIn(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** The workshop's live job cards by stage, with search, new jobs and (for owners) the labour commission. */
export function JobBoardPage({ customerPicker: CustomerPicker }: JobBoardPageProps) {
  const { t } = useTranslation();
  const admin = useStatus()?.session?.role === 'admin';
  const [text, setText] = useState('');
  const [picking, setPicking] = useState(false);
  const [open, setOpen] = useState<JobCardStart | null>(null);

  const q = useDebounced(text.trim(), 200);
  const board = useQuery({ ...queries.jobBoard(q), staleTime: 0, placeholderData: keepPreviousData });
  const columns = cardsByColumn(board.data ?? []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key.toLowerCase() !== 'n' || e.ctrlKey || e.metaKey || e.altKey) return;
      if (document.querySelector('[role="dialog"]') || isTypingIn(e.target)) return;
      e.preventDefault();
      setPicking(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const closeCard = () => setOpen(null);

  return (
    <div className="flex flex-col gap-4 p-4">
      <div className="flex flex-wrap items-center gap-3">
        <h1 className="text-2xl font-semibold">{t('jobs.title')}</h1>
        <SearchInput className="w-96" value={text} onChange={setText} placeholder={t('jobs.search')} />
        <div className="ms-auto flex items-center gap-4">
          {admin && <LabourCommissionField />}
          <Button data-testid="new-job" aria-keyshortcuts="N" onClick={() => setPicking(true)}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('jobs.new')}
            <kbd aria-hidden="true" className="rounded border border-primary-foreground/40 px-1 text-xs">
              N
            </kbd>
          </Button>
        </div>
      </div>
      {board.isError && <Alert variant="destructive">{errorText(t, board.error)}</Alert>}
      <div className="grid items-start gap-4 md:grid-cols-2 xl:grid-cols-4">
        {jobColumns.map((column) => (
          <JobColumn key={column.id} id={column.id} jobs={columns[column.id]} onOpen={(id) => setOpen({ id })} />
        ))}
      </div>
      {picking && (
        <CustomerPicker
          onClose={() => setPicking(false)}
          onWalkin={() => setPicking(false)}
          onPick={(customerId, vehicleId) => {
            setPicking(false);
            setOpen({ id: null, customerId, vehicleId: vehicleId ?? 0 });
          }}
        />
      )}
      {open && <JobCardDialog start={open} onClose={closeCard} />}
    </div>
  );
}
