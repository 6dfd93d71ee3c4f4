import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { useTerm } from '../../app/useTerm';
import type { InvoiceDraft, InvoiceSettings, PosLayout, StaffMember } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { setServiceMan } from './serviceMen';

export interface DetailsSectionProps {
  cart: InvoiceDraft;
  layout: PosLayout;
  settings: InvoiceSettings;
  /** The active staff. */
  staff: readonly StaffMember[];
  additionalTextCaption: string;
  onCart: (patch: Partial<InvoiceDraft>) => void;
}

const idOrNull = (value: string) => (value === '' ? null : Number(value));

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="grid gap-1 text-sm">
      {label}
      {children}
    </label>
  );
}

/** Who sold and who served, the bay, and the shop's own extra text on the bill. */
export function DetailsSection({ cart, layout, settings, staff, additionalTextCaption, onCart }: DetailsSectionProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const serviceMen = layout === 'service' && staff.length > 0;
  const shown = settings.salesPersonEnabled || staff.length > 0 || settings.dockStations > 0 || settings.additionalTextEnabled;
  if (!shown) return null;
  const staffOptions = staff.map((s) => (
    <option key={s.id} value={s.id}>
      {s.data.name}
    </option>
  ));

  return (
    <section aria-label={t('pos.details')} className="grid gap-2">
      <h2 className="text-sm font-semibold text-muted-foreground">{t('pos.details')}</h2>
      <div className="flex flex-wrap items-end gap-3">
        {settings.salesPersonEnabled && (
          <Labelled label={t('pos.salesPerson')}>
            <NativeSelect
              className="h-9 w-44 text-sm"
              value={cart.salesPersonId ?? ''}
              onChange={(e) => onCart({ salesPersonId: idOrNull(e.target.value) })}
            >
              <option value="">—</option>
              {staffOptions}
            </NativeSelect>
          </Labelled>
        )}
        {serviceMen &&
          [0, 1].map((slot) => (
            <Labelled key={slot} label={t('pos.serviceMan', { term: term('serviceMan'), n: slot + 1 })}>
              <NativeSelect
                className="h-9 w-44 text-sm"
                value={cart.serviceMen[slot] ?? ''}
                onChange={(e) => onCart({ serviceMen: setServiceMan(cart.serviceMen, slot, idOrNull(e.target.value)) })}
              >
                <option value="">—</option>
                {staffOptions}
              </NativeSelect>
            </Labelled>
          ))}
        {settings.dockStations > 0 && (
          <Labelled label={t('pos.dockStation')}>
            <NativeSelect
              className="h-9 w-28 text-sm"
              value={cart.dockStation ?? ''}
              onChange={(e) => onCart({ dockStation: idOrNull(e.target.value) })}
            >
              <option value="">—</option>
              {Array.from({ length: settings.dockStations }, (_, i) => (
                <option key={i + 1} value={i + 1}>
                  {t('print.dockN', { n: i + 1 })}
                </option>
              ))}
            </NativeSelect>
          </Labelled>
        )}
        {settings.additionalTextEnabled && (
          <Labelled label={additionalTextCaption || t('pos.additionalText')}>
            <Input
              className="h-9 w-64"
              maxLength={textLimits.invoiceAdditionalText}
              dir="auto"
              value={cart.additionalText}
              onChange={(e) => onCart({ additionalText: e.target.value })}
            />
          </Labelled>
        )}
      </div>
    </section>
  );
}
