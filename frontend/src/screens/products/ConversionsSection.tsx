import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ConversionRow } from '../../bridge/bindings.gen';
import { formatQty } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { conversionText, parsePositiveQty } from '../../ui/quantity';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { AddOrSaveButtons } from './AddOrSaveButtons';
import { RowActions } from './RowActions';
import type { UnitLists } from './useUnitLists';

interface ConversionForm {
  id: number | null;
  from: number | null;
  to: number | null;
  factor: string;
}

const emptyConversion: ConversionForm = { id: null, from: null, to: null, factor: '' };

export interface ConversionsSectionProps {
  lists: UnitLists;
  canEdit: boolean;
}

/** Conversions that hold for every item (1 kg = 1000 g), read as "1 [from] = [factor] [to]". */
export function ConversionsSection({ lists, canEdit }: ConversionsSectionProps) {
  const { t } = useTranslation();
  const { units, conversions, saveConversion } = lists;
  const [form, setForm] = useState<ConversionForm>(emptyConversion);
  const [deleting, setDeleting] = useState<ConversionRow | null>(null);

  const activeUnits = (units.data ?? []).filter((u) => u.isActive);
  const factorMilli = parsePositiveQty(form.factor);
  const factorUnreadable = form.factor.trim() !== '' && factorMilli === null;
  const ready = form.from !== null && form.to !== null && factorMilli !== null && !saveConversion.isPending;

  const set = (patch: Partial<ConversionForm>) => {
    if (saveConversion.isError) saveConversion.reset();
    setForm((now) => ({ ...now, ...patch }));
  };
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!ready) return;
    const input = { fromUnitId: form.from ?? 0, toUnitId: form.to ?? 0, factorMilli: factorMilli ?? 0 };
    saveConversion.mutate({ id: form.id, input }, { onSuccess: () => setForm(emptyConversion) });
  };
  const unitSelect = (value: number | null, label: string, onPick: (id: number | null) => void) => (
    <NativeSelect
      aria-label={label}
      className="w-32"
      value={value ?? ''}
      onChange={(e) => onPick(e.target.value === '' ? null : Number(e.target.value))}
    >
      <option value="">{t('units.pick')}</option>
      {activeUnits.map((u) => (
        <option key={u.id} value={u.id}>
          {u.code}
        </option>
      ))}
    </NativeSelect>
  );
  const what = (c: ConversionRow) => conversionText(c.fromCode, c.factorMilli, c.toCode);

  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">{t('units.conversions')}</h2>
      <p className="text-sm text-muted-foreground">{t('units.conversionsIntro')}</p>
      {canEdit && (
        <form onSubmit={submit} className="flex flex-wrap items-center gap-2">
          <span>1</span>
          {unitSelect(form.from, t('units.from'), (from) => set({ from }))}
          <span>=</span>
          <Input
            aria-label={t('units.factor')}
            placeholder={t('units.factor')}
            inputMode="decimal"
            className="w-28 text-end"
            aria-invalid={factorUnreadable ? 'true' : undefined}
            value={form.factor}
            onChange={(e) => set({ factor: e.target.value })}
          />
          {unitSelect(form.to, t('units.to'), (to) => set({ to }))}
          <AddOrSaveButtons
            editing={form.id !== null}
            addLabel={t('units.addConversion')}
            disabled={!ready}
            onCancel={() => setForm(emptyConversion)}
          />
        </form>
      )}
      <table className="w-full rounded-md border bg-background" data-testid="conversions-table">
        <tbody>
          {(conversions.data ?? []).map((c) => (
            <tr key={c.id} className="border-b">
              <td className="px-3 py-2 tabular">{what(c)}</td>
              <RowActions shown={canEdit}>
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={t('units.editConversion', { what: what(c) })}
                  onClick={() => setForm({ id: c.id, from: c.fromUnitId, to: c.toUnitId, factor: formatQty(c.factorMilli) })}
                >
                  {t('common.edit')}
                </Button>
                <Button
                  variant="ghost"
                  size="sm"
                  className="text-destructive"
                  aria-label={t('units.deleteConversion', { what: what(c) })}
                  onClick={() => setDeleting(c)}
                >
                  {t('common.delete')}
                </Button>
              </RowActions>
            </tr>
          ))}
        </tbody>
      </table>
      {deleting && (
        <ReasonDialog
          title={t('units.deleteConversion', { what: what(deleting) })}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => lists.deleteConversion(deleting.id, reason)}
          onClose={() => setDeleting(null)}
        />
      )}
    </section>
  );
}
