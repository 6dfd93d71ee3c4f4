import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Printer } from 'lucide-react';
import { useEffect, useEffectEvent, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { api } from '../../bridge/api';
import type { JobLabour, JobPart, ProductRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { JobCardPrint } from '../../print/JobCardPrint';
import { usePrint } from '../../print/usePrint';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { ChecklistButton } from './ChecklistButton';
import { isClosed, nextCheckState, partLine, type JobCardStart } from './jobCardForm';
import { JobActionRow } from './JobActionRow';
import { JobDetailsRow } from './JobDetailsRow';
import { JobLabourBox } from './JobLabourBox';
import { JobPartsBox } from './JobPartsBox';
import { JobTotals } from './JobTotals';
import { JobVehicleRow } from './JobVehicleRow';
import { activeStaff } from './staffOptions';
import { useJobCard } from './useJobCard';

export interface JobCardDialogProps {
  start: JobCardStart;
  onClose: () => void;
}

const shopFreshFor = 60_000;

/** Writes up a workshop job and moves it along: estimate, work, ready, prints, cancel and billing. */
export function JobCardDialog({ start, onClose }: JobCardDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const print = usePrint();
  const navigate = useNavigate();
  const card = useJobCard(start);
  const { form, view } = card;
  const [cancelling, setCancelling] = useState(false);

  const customerId = form?.customerId ?? (start.id === null ? start.customerId : 0);
  const visit = useQuery({ ...queries.visitSummary(customerId, null), enabled: customerId > 0 });
  const context = useQuery(queries.posContext());
  const staff = activeStaff(context.data);
  const vehicles = visit.data?.vehicles ?? [];

  // A customer with a single vehicle brought that one in: take it when the visit summary arrives
  // (only then, so choosing "—" afterwards stays a choice).
  const { fill } = card;
  useEffect(() => {
    const only = visit.data?.vehicles.length === 1 ? visit.data.vehicles[0].id : null;
    if (only !== null) fill((f) => (f.vehicleId ? {} : { vehicleId: only }));
  }, [visit.data, fill]);

  const closed = view !== null && isClosed(view.status);
  const editable = form !== null && !closed;

  const printCard = (estimate: boolean) =>
    card.run(async (saved) => {
      const shop = await client.fetchQuery({ ...queries.shopProfile(), staleTime: shopFreshFor });
      await print(<JobCardPrint job={saved} shop={shop} estimate={estimate} />, 'a4');
    });

  const bill = () =>
    card.run(async (saved) => {
      onClose();
      navigate(`/pos?job=${saved.id}`);
    });

  const onKey = useEffectEvent((e: KeyboardEvent) => {
    if (!(e.ctrlKey || e.metaKey)) return;
    const key = e.key.toLowerCase();
    if (key !== 's' && key !== 'i') return;
    e.preventDefault();
    // A second press while the first still runs would store a new card twice.
    if (!editable || card.busy || cancelling) return;
    if (key === 's') void card.save();
    else void bill();
  });
  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKey(e);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
  }, []);

  const addPart = (row: ProductRow, qtyMilli: number) => {
    if (row.kind !== 'stock') return;
    card.remember(row.variantId, { name: row.name, code: row.code, rack: row.rackLocation });
    card.edit((f) => ({ parts: [...f.parts, partLine(row, qtyMilli)] }));
  };
  const changePart = (index: number, patch: Partial<JobPart>) =>
    card.edit((f) => ({ parts: f.parts.map((p, i) => (i === index ? { ...p, ...patch } : p)) }));
  const removePart = (index: number) => card.edit((f) => ({ parts: f.parts.filter((_, i) => i !== index) }));
  const addLabour = () =>
    card.edit((f) => ({
      labour: [...f.labour, { description: '', mechanicStaffId: f.mechanicStaffId, hoursMilli: 0, amountPaisa: 0 }],
    }));
  const changeLabour = (index: number, patch: Partial<JobLabour>) =>
    card.edit((f) => ({ labour: f.labour.map((l, i) => (i === index ? { ...l, ...patch } : l)) }));
  const removeLabour = (index: number) => card.edit((f) => ({ labour: f.labour.filter((_, i) => i !== index) }));
  const turnCheck = (index: number) =>
    card.edit((f) => ({
      checklist: f.checklist.map((c, i) => (i === index ? { ...c, state: nextCheckState(c.state) } : c)),
    }));

  const who = visit.data ? [visit.data.customer.name, visit.data.customer.phone].filter(Boolean).join(' · ') : '';
  const description = [
    who,
    view && t(`jobs.status.${view.status}`),
    view && t(`jobs.estimate.${view.estimateStatus}`),
    view?.invoiceNo && t('jobs.billed', { no: view.invoiceNo }),
  ]
    .filter(Boolean)
    .join(' · ');

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent data-testid="job-dialog" className="max-h-[94vh] max-w-[84rem] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{view ? t('jobs.titleNo', { no: view.jobNo }) : t('jobs.new')}</DialogTitle>
          <DialogDescription dir="auto">{description}</DialogDescription>
        </DialogHeader>
        {card.loadError !== null ? (
          <Alert variant="destructive">{errorText(t, card.loadError)}</Alert>
        ) : !form ? (
          <p className="text-muted-foreground">{t('common.loading')}</p>
        ) : (
          <>
            <fieldset disabled={closed} className="grid min-w-0 gap-3">
              <JobVehicleRow form={form} vehicles={vehicles} onEdit={card.edit} />
              <Field id="job-complaints" label={t('jobs.complaints')}>
                <textarea
                  id="job-complaints"
                  dir="auto"
                  rows={2}
                  maxLength={textLimits.jobComplaints}
                  value={form.complaints}
                  onChange={(e) => card.edit({ complaints: e.target.value })}
                  className="w-full rounded-md border border-input bg-background px-3 py-2 text-base focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
                />
              </Field>
              <div className="flex flex-col gap-1.5">
                <h3 className="text-sm font-medium">{t('jobs.checklist')}</h3>
                <div className="flex flex-wrap gap-2">
                  {form.checklist.map((item, i) => (
                    <ChecklistButton key={i} item={item} onNext={() => turnCheck(i)} />
                  ))}
                </div>
              </div>
              <div className="grid gap-3 xl:grid-cols-2">
                <JobPartsBox parts={form.parts} names={card.names} closed={closed} onAdd={addPart} onChange={changePart} onRemove={removePart} />
                <JobLabourBox labour={form.labour} staff={staff} onAdd={addLabour} onChange={changeLabour} onRemove={removeLabour} />
              </div>
              <JobDetailsRow form={form} staff={staff} onEdit={card.edit} />
            </fieldset>
            {view && <JobTotals view={view} unsaved={card.dirty} />}
            {card.error !== null && <Alert variant="destructive">{errorText(t, card.error)}</Alert>}
            {editable ? (
              <JobActionRow
                view={view}
                busy={card.busy}
                hasVehicle={form.vehicleId > 0}
                hasLines={form.parts.length + form.labour.length > 0}
                onSave={() => void card.save()}
                onEstimate={(status) => void card.run((saved) => api.setJobEstimate(saved.id, status))}
                onStatus={(status) => void card.run((saved) => api.setJobStatus(saved.id, status))}
                onPrint={(estimate) => void printCard(estimate)}
                onCancel={() => setCancelling(true)}
                onBill={() => void bill()}
              />
            ) : (
              view && (
                <div className="flex justify-end">
                  <Button variant="outline" disabled={card.busy} onClick={() => void printCard(false)}>
                    <Printer className="h-4 w-4" aria-hidden="true" />
                    {t('jobs.printJob')}
                  </Button>
                </div>
              )
            )}
          </>
        )}
        {cancelling && view && (
          <ReasonDialog
            title={t('jobs.cancelTitle', { no: view.jobNo })}
            confirmLabel={t('jobs.cancel')}
            onConfirm={card.cancel}
            onClose={() => setCancelling(false)}
          />
        )}
      </DialogContent>
    </Dialog>
  );
}
