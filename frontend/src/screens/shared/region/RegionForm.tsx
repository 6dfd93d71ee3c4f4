import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { RegionalSettings } from '../../../bridge/bindings.gen';
import { textLimits } from '../../../bridge/textLimits';
import { formatDate, formatDateTime, timeZoneList } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { dateFormatList, numberFormatList } from '../../../i18n/regional';
import { CheckRow } from '../../../ui/CheckRow';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { NativeSelect } from '../../../ui/NativeSelect';
import { countryPresets, regionFromCountry } from './countryPresets';
import { denominationsText, parseDenominations } from './denominations';

export interface RegionFormProps {
  value: RegionalSettings;
  /** Receives the whole new record. */
  onChange: (value: RegionalSettings) => void;
  /** Receives the code of a country chosen from the list. */
  onCountry?: (code: string) => void;
  /** Ids of the fields a refused save named, marked until the next edit. */
  invalidFields?: readonly string[];
}

const previewInstant = '2026-10-09T13:05:00.000Z';

const textFields = [
  ['taxName', textLimits.taxName],
  ['taxInvoiceTitle', textLimits.taxInvoiceTitle],
  ['idDocLabel', textLimits.idDocLabel],
  ['taxIdLabel', textLimits.taxIdLabel],
  ['taxRegLabel', textLimits.taxRegLabel],
] as const;

/**
 * Edits a regional record in memory: a country preset first, then every value by hand, with a
 * preview in the record being edited. Saving is the caller's business.
 */
export function RegionForm({ value, onChange, onCountry, invalidFields = [] }: RegionFormProps) {
  const { t } = useTranslation();
  const [zones] = useState(() => timeZoneList(value));
  const [notes, setNotes] = useState(() => denominationsText(value));
  const [notesBad, setNotesBad] = useState(false);

  const marked = (id: string) => (invalidFields.includes(id) ? 'true' : undefined);
  const set = <K extends keyof RegionalSettings>(field: K, v: RegionalSettings[K]) => onChange({ ...value, [field]: v });

  const chooseCountry = (code: string) => {
    const next = regionFromCountry(code, value.timezone);
    setNotes(denominationsText(next));
    setNotesBad(false);
    onChange(next);
    onCountry?.(code);
  };

  const typeNotes = (text: string) => {
    setNotes(text);
    const list = parseDenominations(text, value);
    setNotesBad(list === null);
    if (list) set('cashDenominations', list);
  };

  return (
    <div className="flex flex-col gap-5">
      <div className="grid gap-4 md:grid-cols-2">
        <Field id="region-country" label={t('region.country')} hint={t('region.countryHint')}>
          <NativeSelect id="region-country" value={value.countryCode} onChange={(e) => chooseCountry(e.target.value)}>
            {countryPresets.map((p) => (
              <option key={p.code} value={p.code}>
                {t(`countries.${p.code}`)}
              </option>
            ))}
          </NativeSelect>
        </Field>
        <Field id="region-timezone" label={t('region.timezone')} hint={t('region.timezoneHint')}>
          <NativeSelect
            id="region-timezone"
            value={value.timezone}
            aria-invalid={marked('region-timezone')}
            onChange={(e) => set('timezone', e.target.value)}
          >
            {zones.map((z) => (
              <option key={z} value={z}>
                {z}
              </option>
            ))}
          </NativeSelect>
        </Field>
      </div>

      <fieldset className="flex flex-col gap-4 rounded-lg border p-4">
        <legend className="px-1 font-medium">{t('region.currency')}</legend>
        {/* Each box as wide as its longest choice, wrapping onto a new line rather than cutting a text. */}
        <div className="flex flex-wrap gap-4">
          <Field id="region-currencyCode" label={t('region.currencyCode')} className="w-32">
            <Input
              id="region-currencyCode"
              maxLength={3}
              value={value.currencyCode}
              onChange={(e) =>
                set(
                  'currencyCode',
                  e.target.value
                    .toUpperCase()
                    .replace(/[^A-Z]/g, '')
                    .slice(0, 3),
                )
              }
            />
          </Field>
          <Field id="region-currencySymbol" label={t('region.currencySymbol')} className="w-32">
            <Input
              id="region-currencySymbol"
              dir="auto"
              maxLength={textLimits.currencySymbol}
              value={value.currencySymbol}
              onChange={(e) => set('currencySymbol', e.target.value)}
            />
          </Field>
          <Field id="region-symbolAfter" label={t('region.symbolPosition')} className="max-w-full">
            <NativeSelect
              id="region-symbolAfter"
              className="w-auto max-w-full"
              value={value.symbolAfter ? 'after' : 'before'}
              onChange={(e) => set('symbolAfter', e.target.value === 'after')}
            >
              <option value="before">{t('region.symbolBefore')}</option>
              <option value="after">{t('region.symbolAfter')}</option>
            </NativeSelect>
          </Field>
          <Field id="region-moneyDecimals" label={t('region.decimals')} className="max-w-full">
            <NativeSelect
              id="region-moneyDecimals"
              className="w-auto max-w-full"
              value={value.moneyDecimals === 0 ? '0' : '2'}
              onChange={(e) => set('moneyDecimals', Number(e.target.value))}
            >
              <option value="2">{t('region.decimals2')}</option>
              <option value="0">{t('region.decimals0')}</option>
            </NativeSelect>
          </Field>
        </div>
        <CheckRow id="region-symbolSpace" label={t('region.symbolSpace')} checked={value.symbolSpace} onChange={(on) => set('symbolSpace', on)} />
        <div className="grid gap-4 md:grid-cols-2">
          <Field id="region-numberFormat" label={t('region.numberFormat')}>
            <NativeSelect id="region-numberFormat" value={value.numberFormat} onChange={(e) => set('numberFormat', e.target.value)}>
              {numberFormatList.map((f) => (
                <option key={f} value={f}>
                  {t(`region.numberFormats.${f}`)}
                </option>
              ))}
            </NativeSelect>
          </Field>
          <Field id="region-dateFormat" label={t('region.dateFormat')}>
            <NativeSelect id="region-dateFormat" value={value.dateFormat} onChange={(e) => set('dateFormat', e.target.value)}>
              {dateFormatList.map((f) => (
                <option key={f} value={f}>
                  {`${f} (${formatDate('2026-10-09', { ...value, dateFormat: f })})`}
                </option>
              ))}
            </NativeSelect>
          </Field>
        </div>
        <div>
          <p data-testid="region-preview">
            {t('region.preview')}: <strong className="tabular">{formatMoney(123456789, value)}</strong>
            {' · '}
            <span className="tabular">{formatMoney(125000, value)}</span>
            {' · '}
            <span className="tabular">{formatDateTime(previewInstant, value)}</span>
          </p>
          <p className="text-sm text-muted-foreground">{t('region.minorUnitsNote')}</p>
        </div>
      </fieldset>

      <fieldset className="rounded-lg border p-4">
        <legend className="px-1 font-medium">{t('region.taxAndIds')}</legend>
        {/* Two columns: the longer labels fit on one line, so the boxes of a row stay level. */}
        <div className="grid gap-4 md:grid-cols-2">
          {textFields.map(([field, max]) => (
            <Field key={field} id={`region-${field}`} label={t(`region.${field}`)}>
              <Input id={`region-${field}`} dir="auto" maxLength={max} value={value[field]} onChange={(e) => set(field, e.target.value)} />
            </Field>
          ))}
        </div>
      </fieldset>

      <Field
        id="region-cashDenominations"
        label={t('region.notes')}
        hint={t('region.notesHint')}
        error={notesBad ? t('errors.denominationList') : undefined}
      >
        <Input
          id="region-cashDenominations"
          value={notes}
          aria-invalid={notesBad ? 'true' : marked('region-cashDenominations')}
          onChange={(e) => typeNotes(e.target.value)}
        />
      </Field>
    </div>
  );
}
