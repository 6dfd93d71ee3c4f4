import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { ProductData, ProductFilter } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { scaledDecimal, scaledText } from '../../lib/decimalText';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { Label } from '../../ui/Label';
import { MilliInput } from '../../ui/MilliInput';

export interface LooseItemEditorProps {
  data: ProductData;
  onChange: (fields: Partial<ProductData>) => void;
}

const SUGGESTIONS = 8;

function packFilter(q: string): ProductFilter {
  return { q, categoryId: null, kind: 'stock', includeInactive: false, lowStock: false, limit: SUGGESTIONS, offset: 0 };
}

/** The pack a loose item is opened from (a drum opened into litres) and how many loose units one pack gives. */
export function LooseItemEditor({ data, onChange }: LooseItemEditorProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const parentId = data.parentProductId;
  const parent = useQuery({
    ...queries.product(parentId ?? 0),
    enabled: parentId !== null,
  });
  const searching = text.trim().length > 1;
  const filter = packFilter(text);
  const found = useQuery({ ...queries.products(filter), enabled: parentId === null && searching });

  return (
    <div className="grid gap-2 md:col-span-2" data-testid="loose-item">
      <Label htmlFor={parentId === null ? 'loose-search' : 'loose-qty'}>{t('products.opensFrom')}</Label>
      {parentId !== null ? (
        <div className="flex flex-wrap items-center gap-2">
          <span dir="auto" className="font-medium">
            {parent.data?.data.name ?? '…'}
          </span>
          <span>{t('products.packGives')}</span>
          <MilliInput
            id="loose-qty"
            aria-label={t('products.packQty')}
            className="w-24 text-end tabular"
            value={data.packQtyMilli ?? 0}
            show={(milli) => (milli === 0 ? '' : scaledText(milli, 3))}
            read={(typed) => scaledDecimal(typed, 3) ?? 0}
            onChange={(milli) => onChange({ packQtyMilli: milli > 0 ? milli : null })}
          />
          <Button variant="ghost" className="text-destructive" onClick={() => onChange({ parentProductId: null, packQtyMilli: null })}>
            {t('common.delete')}
          </Button>
        </div>
      ) : (
        <div className="grid gap-1">
          <Input id="loose-search" placeholder={t('products.opensFromSearch')} value={text} onChange={(e) => setText(e.target.value)} />
          {searching &&
            (found.data?.rows ?? []).map((row) => (
              <Button
                key={row.variantId}
                variant="ghost"
                className="justify-start"
                onClick={() => {
                  onChange({ parentProductId: row.id });
                  setText('');
                }}
              >
                <span dir="auto">{row.name}</span>
              </Button>
            ))}
        </div>
      )}
      <p className="text-sm text-muted-foreground">{t('products.opensFromHint')}</p>
    </div>
  );
}
