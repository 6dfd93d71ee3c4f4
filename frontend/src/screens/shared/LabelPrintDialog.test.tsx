// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Label } from '../../bridge/bindings.gen';
import { LabelsPrint } from '../../print/ProductLabelsPrint';
import { callsOf, installBridge, refusal } from '../../testing/fakeBridge';
import { LabelPrintDialog } from './LabelPrintDialog';
import { renderInShop } from '../products/productTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function label(over: Partial<Label> = {}): Label {
  return {
    name: 'Engine oil 4L',
    name2: 'انجن آئل',
    code: 'A100',
    barcodeText: '8964000100011',
    barcodeSvg: '<svg viewBox="0 0 10 10"><rect width="1" height="10"/></svg>',
    retailPricePaisa: 450000,
    discountedPricePaisa: null,
    rackLocation: '',
    ...over,
  };
}

const copiesBox = () => screen.getByLabelText('Copies of each') as HTMLInputElement;
const printButton = () => screen.getByRole('button', { name: 'Print labels' }) as HTMLButtonElement;

describe('LabelPrintDialog', () => {
  it.each([
    ['0', '0', true],
    ['101', '101', true],
    ['', '', true],
    ['1a2', '12', false],
    ['100', '100', false],
  ])('copies typed as %j hold %j; Print disabled: %s', (typed, held, disabled) => {
    installBridge({});
    renderInShop(<LabelPrintDialog variantIds={[11]} title="Engine oil 4L" onClose={() => undefined} />);
    fireEvent.change(copiesBox(), { target: { value: typed } });
    expect(copiesBox().value).toBe(held);
    expect(printButton().disabled).toBe(disabled);
  });

  it('counts the labels, fetches them for the ids in order and prints them on the label roll, then closes', async () => {
    const labels = [label(), label({ name: 'Air filter' })];
    const invoke = installBridge({ product_labels: () => labels });
    const onClose = vi.fn();
    const { print } = renderInShop(<LabelPrintDialog variantIds={[11, 21, 31]} title="3 items on screen" onClose={onClose} />);
    fireEvent.change(copiesBox(), { target: { value: '4' } });
    expect(screen.getByText('12 labels')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Show the price' }));
    fireEvent.click(printButton());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(callsOf(invoke, 'product_labels')).toEqual([{ variantIds: [11, 21, 31], copies: 4 }]);
    const [content, size] = print.mock.calls[0] as unknown as [ReactElement<{ labels: Label[]; showPrice: boolean }>, string];
    expect(size).toBe('label');
    expect(content.props).toEqual({ labels, showPrice: false });
  });

  it('stays open with the reason when the labels are refused', async () => {
    installBridge({
      product_labels: () => {
        throw refusal('validation', 'errors.labelCount');
      },
    });
    const onClose = vi.fn();
    renderInShop(<LabelPrintDialog variantIds={[11]} title="Engine oil 4L" onClose={onClose} />);
    fireEvent.click(printButton());
    expect(await screen.findByText('Print 1 to 100 copies of at most 500 items.')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('LabelsPrint', () => {
  const prices = () => screen.queryAllByTestId('label-price').map((p) => p.textContent);

  it('prints one label per page in the order given, without the second name', () => {
    render(<LabelsPrint labels={[label(), label({ name: 'Air filter', rackLocation: 'B-2' })]} showPrice />);
    const blocks = screen.getByTestId('labels-print').children;
    expect([...blocks].map((b) => b.className)).toEqual(['page-break', '']);
    expect(screen.getAllByTestId('product-label').map((l) => l.textContent)).toEqual([
      'Engine oil 4L8964000100011Rs. 4,500',
      'Air filter8964000100011Rs. 4,500B-2',
    ]);
  });

  // legend: retail, discounted, the price line
  it.each<[number, number | null, string]>([
    [450000, null, 'Rs. 4,500'],
    [450000, 420000, 'Rs. 4,500Rs. 4,200'],
    [450000, 450000, 'Rs. 4,500'],
    [450000, 480000, 'Rs. 4,800'],
  ])('retail %d and discounted %j print %j', (retail, discounted, line) => {
    render(<LabelsPrint labels={[label({ retailPricePaisa: retail, discountedPricePaisa: discounted })]} showPrice />);
    expect(prices()).toEqual([line]);
    expect(document.querySelectorAll('s')).toHaveLength(discounted !== null && discounted < retail ? 1 : 0);
  });

  it('prints a code that cannot be drawn as text alone, and no price with the price off', () => {
    render(<LabelsPrint labels={[label({ barcodeSvg: null, barcodeText: 'Ä-1' })]} showPrice={false} />);
    expect(screen.queryByTestId('label-barcode')).toBeNull();
    expect(screen.getByText('Ä-1')).toBeTruthy();
    expect(prices()).toEqual([]);
  });
});
