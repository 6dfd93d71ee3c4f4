// Sizes and colours: option lines as typed, the options they make, and the variants of every
// combination, keeping what was already set on a combination that stays.

import type { ProductOption, VariantData } from '../../bridge/bindings.gen';

export interface OptionLine {
  name: string;
  values: string;
}

/** Names trimmed; values split at commas, trimmed, blanks dropped, repeats kept once; empty lines dropped. */
export function optionsOf(lines: readonly OptionLine[]): ProductOption[] {
  return lines.flatMap((line) => {
    const name = line.name.trim();
    const values = [
      ...new Set(
        line.values
          .split(',')
          .map((v) => v.trim())
          .filter((v) => v !== ''),
      ),
    ];
    return name !== '' && values.length > 0 ? [{ name, values }] : [];
  });
}

/** The option lines a record starts with: its own options, else "Size" and "Colour" with no values. */
export function optionLinesOf(options: readonly ProductOption[], defaultNames: readonly [string, string]): OptionLine[] {
  return [0, 1].map((i) => {
    const option = options[i];
    return option ? { name: option.name, values: option.values.join(', ') } : { name: defaultNames[i], values: '' };
  });
}

/** Every (option1, option2) pair in order; the second is empty without a second option. */
export function variantCombinations(options: readonly ProductOption[]): [string, string][] {
  const [first, second] = options;
  if (!first || first.values.length === 0) return [];
  return first.values.flatMap((a): [string, string][] => (second ? second.values.map((b): [string, string] => [a, b]) : [[a, '']]));
}

/** One variant per combination: the existing one of the same pair, else a new one at the product's price. */
export function makeVariants(options: readonly ProductOption[], existing: readonly VariantData[], pricePaisa: number): VariantData[] {
  return variantCombinations(options).map(
    ([option1, option2]) =>
      existing.find((v) => v.option1 === option1 && v.option2 === option2) ?? {
        id: null,
        option1,
        option2,
        sku: '',
        barcode: '',
        retailPricePaisa: pricePaisa,
        discountedPricePaisa: null,
        isActive: true,
        stockMilli: 0,
      },
  );
}

/** "M / Red", or "M" alone. */
export function variantLabel(v: Pick<VariantData, 'option1' | 'option2'>): string {
  return [v.option1, v.option2].filter((part) => part !== '').join(' / ');
}
