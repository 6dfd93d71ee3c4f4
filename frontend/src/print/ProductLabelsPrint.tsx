import type { Label } from '../bridge/bindings.gen';
import { ProductLabel } from './ProductLabel';

export interface LabelsPrintProps {
  labels: readonly Label[];
  showPrice: boolean;
}

/** The labels in the order received, one per page of the label roll. */
export function LabelsPrint({ labels, showPrice }: LabelsPrintProps) {
  return (
    <div data-testid="labels-print">
      {labels.map((label, i) => (
        <div key={i} className={i < labels.length - 1 ? 'page-break' : undefined}>
          <ProductLabel label={label} showPrice={showPrice} />
        </div>
      ))}
    </div>
  );
}
