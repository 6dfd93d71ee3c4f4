import { Plus, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { Fitment, PartNumber, PartNumberKind } from '../../bridge/bindings.gen';
import { digitsOrNull } from '../../lib/decimalText';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { FormSection } from './FormSection';
import { newPartNumber } from './productForm';
import type { SectionProps } from './sectionProps';

const partKinds: readonly PartNumberKind[] = ['part', 'oem', 'alternate', 'superseded_by'];

function replaced<T>(list: readonly T[], i: number, patch: Partial<T>): T[] {
  return list.map((x, j) => (j === i ? { ...x, ...patch } : x));
}

/** A spare part's numbers (own, maker's, alternates) and the vehicles it fits. */
export function PartNumbersSection({ data, onChange }: SectionProps) {
  const { t } = useTranslation();
  const numbers = data.partNumbers;
  const fitments = data.fitments;
  const setNumbers = (partNumbers: PartNumber[]) => onChange({ partNumbers });
  const setFitments = (next: Fitment[]) => onChange({ fitments: next });
  const remove = t('common.delete');

  return (
    <FormSection legend={t('products.partNumbers')} columns={1} testId="part-numbers">
      {numbers.map((n, i) => (
        <div key={i} className="flex items-center gap-2">
          <NativeSelect
            aria-label={t('products.partNumbers')}
            className="w-40"
            value={n.kind}
            onChange={(e) => setNumbers(replaced(numbers, i, { kind: e.target.value as PartNumberKind }))}
          >
            {partKinds.map((k) => (
              <option key={k} value={k}>
                {t(`products.partKinds.${k}`)}
              </option>
            ))}
          </NativeSelect>
          <Input
            aria-label={t(`products.partKinds.${n.kind}`)}
            className="font-mono"
            value={n.number}
            onChange={(e) => setNumbers(replaced(numbers, i, { number: e.target.value }))}
          />
          <Button variant="ghost" size="icon" aria-label={remove} onClick={() => setNumbers(numbers.filter((_, j) => j !== i))}>
            <Trash2 className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
      ))}
      <Button variant="outline" size="sm" className="justify-self-start" onClick={() => setNumbers([...numbers, newPartNumber(numbers)])}>
        <Plus className="h-4 w-4" aria-hidden="true" />
        {t('products.addPartNumber')}
      </Button>

      <h3 className="text-sm font-semibold">{t('products.fitment')}</h3>
      {fitments.map((f, i) => (
        <div key={i} className="flex items-center gap-2">
          <Input
            aria-label={t('products.make')}
            placeholder={t('products.make')}
            value={f.make}
            onChange={(e) => setFitments(replaced(fitments, i, { make: e.target.value }))}
          />
          <Input
            aria-label={t('products.model')}
            placeholder={t('products.model')}
            value={f.model}
            onChange={(e) => setFitments(replaced(fitments, i, { model: e.target.value }))}
          />
          <Input
            aria-label={t('products.yearFrom')}
            placeholder={t('products.yearFrom')}
            inputMode="numeric"
            className="w-28"
            value={f.yearFrom ?? ''}
            onChange={(e) => setFitments(replaced(fitments, i, { yearFrom: digitsOrNull(e.target.value) }))}
          />
          <Input
            aria-label={t('products.yearTo')}
            placeholder={t('products.yearTo')}
            inputMode="numeric"
            className="w-28"
            value={f.yearTo ?? ''}
            onChange={(e) => setFitments(replaced(fitments, i, { yearTo: digitsOrNull(e.target.value) }))}
          />
          <Button variant="ghost" size="icon" aria-label={remove} onClick={() => setFitments(fitments.filter((_, j) => j !== i))}>
            <Trash2 className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
      ))}
      <Button
        variant="outline"
        size="sm"
        className="justify-self-start"
        onClick={() => setFitments([...fitments, { make: '', model: '', yearFrom: null, yearTo: null }])}
      >
        <Plus className="h-4 w-4" aria-hidden="true" />
        {t('products.addFitment')}
      </Button>
    </FormSection>
  );
}
