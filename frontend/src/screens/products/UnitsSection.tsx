import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { textLimits } from '../../bridge/textLimits';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { AddOrSaveButtons } from './AddOrSaveButtons';
import { RowActions } from './RowActions';
import type { UnitLists, UnitSave } from './useUnitLists';

const emptyUnit: UnitSave = { id: null, input: { code: '', name: '', isFractional: false, isActive: true } };
const cell = 'px-3 py-2';

export interface UnitsSectionProps {
  lists: UnitLists;
  canEdit: boolean;
}

/** Units of measure: whole or fractional, added, edited and switched off. */
export function UnitsSection({ lists, canEdit }: UnitsSectionProps) {
  const { t } = useTranslation();
  const { units, saveUnit, flipUnit } = lists;
  const [form, setForm] = useState<UnitSave>(emptyUnit);

  const set = (patch: Partial<UnitSave['input']>) => {
    if (saveUnit.isError) saveUnit.reset();
    setForm((now) => ({ ...now, input: { ...now.input, ...patch } }));
  };
  const ready = form.input.code.trim() !== '' && form.input.name.trim() !== '' && !saveUnit.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) saveUnit.mutate(form, { onSuccess: () => setForm(emptyUnit) });
  };

  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">{t('units.title')}</h2>
      <p className="text-sm text-muted-foreground">{t('units.intro')}</p>
      {canEdit && (
        <form onSubmit={submit} className="flex flex-wrap items-center gap-2">
          <Input
            aria-label={t('units.code')}
            placeholder={t('units.code')}
            maxLength={textLimits.unitCode}
            className="w-28"
            value={form.input.code}
            onChange={(e) => set({ code: e.target.value })}
          />
          <Input
            aria-label={t('units.name')}
            placeholder={t('units.name')}
            maxLength={textLimits.unitName}
            dir="auto"
            className="w-48"
            value={form.input.name}
            onChange={(e) => set({ name: e.target.value })}
          />
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" className="h-4 w-4" checked={form.input.isFractional} onChange={(e) => set({ isFractional: e.target.checked })} />
            {t('units.fractional')}
          </label>
          <AddOrSaveButtons editing={form.id !== null} addLabel={t('units.add')} disabled={!ready} onCancel={() => setForm(emptyUnit)} />
        </form>
      )}
      <table className="w-full rounded-md border bg-background" data-testid="units-table">
        <thead>
          <tr className="border-b text-sm text-muted-foreground">
            <th className={`${cell} text-start font-medium`}>{t('units.code')}</th>
            <th className={`${cell} text-start font-medium`}>{t('units.name')}</th>
            <th className={`${cell} text-start font-medium`}>{t('units.fractional')}</th>
            <th className={`${cell} text-end font-medium`}>{t('brands.products')}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {(units.data ?? []).map((u) => (
            <tr key={u.id} className={classNames('border-b', !u.isActive && 'text-muted-foreground')}>
              <td className={`${cell} font-mono`}>{u.code}</td>
              <td dir="auto" className={cell}>
                {u.name}
              </td>
              <td className={cell}>{t(u.isFractional ? 'common.yes' : 'common.no')}</td>
              <td className={`${cell} text-end tabular`}>{u.products}</td>
              <RowActions shown={canEdit}>
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={t('units.editUnit', { code: u.code })}
                  onClick={() => setForm({ id: u.id, input: { code: u.code, name: u.name, isFractional: u.isFractional, isActive: u.isActive } })}
                >
                  {t('common.edit')}
                </Button>
                <Button variant="outline" size="sm" disabled={flipUnit.isPending} onClick={() => flipUnit.mutate(u)}>
                  {t(u.isActive ? 'common.inactive' : 'common.active')}
                </Button>
              </RowActions>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
