import { describe, expect, it } from 'vitest';

import type { VariantData } from '../../bridge/bindings.gen';
import { makeVariants, optionLinesOf, optionsOf, variantCombinations, variantLabel } from './variants';

describe('variants', () => {
  it('makes options of the lines: trimmed, blanks and repeats dropped, first place kept, empty lines gone', () => {
    expect(
      optionsOf([
        { name: ' Size ', values: 'S, M, ,S' },
        { name: 'Colour', values: ' Red ' },
      ]),
    ).toEqual([
      { name: 'Size', values: ['S', 'M'] },
      { name: 'Colour', values: ['Red'] },
    ]);
    expect(
      optionsOf([
        { name: '', values: 'S' },
        { name: 'Colour', values: ' , ' },
      ]),
    ).toEqual([]);
  });

  it.each([
    [[], []],
    [[{ name: 'Size', values: [] }], []],
    [
      [{ name: 'Size', values: ['S', 'M'] }],
      [
        ['S', ''],
        ['M', ''],
      ],
    ],
    [
      [
        { name: 'Size', values: ['S', 'M'] },
        { name: 'Colour', values: ['Red', 'Blue'] },
      ],
      [
        ['S', 'Red'],
        ['S', 'Blue'],
        ['M', 'Red'],
        ['M', 'Blue'],
      ],
    ],
  ])('options %j combine into %j', (options, pairs) => {
    expect(variantCombinations(options)).toEqual(pairs);
  });

  it('keeps the variant of a pair that stays, adds new ones at the sale price and drops pairs that are gone', () => {
    const kept: VariantData = {
      id: 7,
      option1: 'S',
      option2: 'Red',
      sku: 'TS-S',
      barcode: '111',
      retailPricePaisa: 99900,
      discountedPricePaisa: null,
      isActive: true,
      stockMilli: 4000,
    };
    const gone: VariantData = { ...kept, id: 8, option1: 'XL' };
    const options = optionsOf([
      { name: 'Size', values: 'S, M, S' },
      { name: 'Colour', values: 'Red' },
    ]);
    const made = makeVariants(options, [kept, gone], 120000);
    expect(made).toEqual([
      kept,
      {
        id: null,
        option1: 'M',
        option2: 'Red',
        sku: '',
        barcode: '',
        retailPricePaisa: 120000,
        discountedPricePaisa: null,
        isActive: true,
        stockMilli: 0,
      },
    ]);
  });

  it('starts the lines from the record, else with the default names and no values', () => {
    expect(optionLinesOf([{ name: 'Fit', values: ['Slim', 'Loose'] }], ['Size', 'Colour'])).toEqual([
      { name: 'Fit', values: 'Slim, Loose' },
      { name: 'Colour', values: '' },
    ]);
  });

  it.each([
    [{ option1: 'M', option2: 'Red' }, 'M / Red'],
    [{ option1: 'M', option2: '' }, 'M'],
  ])('labels %j as %j', (v, label) => {
    expect(variantLabel(v)).toBe(label);
  });
});
