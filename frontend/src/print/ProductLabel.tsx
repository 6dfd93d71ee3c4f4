import type { Label } from '../bridge/bindings.gen';
import { formatMoney } from '../i18n/format';

export interface ProductLabelProps {
  label: Label;
  showPrice: boolean;
}

/** The price to pay, and the retail price struck through above it only when the discount really is lower. */
function LabelPrice({ label }: { label: Label }) {
  const discounted = label.discountedPricePaisa;
  const pay = discounted ?? label.retailPricePaisa;
  return (
    <div data-testid="label-price" style={{ fontWeight: 'bold', fontSize: '1.3em' }}>
      {discounted !== null && discounted < label.retailPricePaisa && (
        <s style={{ fontWeight: 'normal', fontSize: '0.75em', marginInlineEnd: 4 }}>{formatMoney(label.retailPricePaisa)}</s>
      )}
      {formatMoney(pay)}
    </div>
  );
}

/** One 50 x 30 mm shelf label: name, Code 128 bars, the text they encode, the price and the rack. */
export function ProductLabel({ label, showPrice }: ProductLabelProps) {
  return (
    <div data-testid="product-label" style={{ textAlign: 'center', overflow: 'hidden', height: '28mm' }}>
      <div dir="auto" style={{ fontWeight: 'bold', whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
        {label.name}
      </div>
      {label.barcodeSvg !== null && (
        // The native side draws the bars; they stretch to the box because the drawing does not keep its ratio.
        <div
          data-testid="label-barcode"
          className="[&>svg]:h-full [&>svg]:w-full"
          style={{ height: '12mm', width: '100%' }}
          dangerouslySetInnerHTML={{ __html: label.barcodeSvg }}
        />
      )}
      <div style={{ fontFamily: 'monospace' }}>{label.barcodeText}</div>
      {showPrice && <LabelPrice label={label} />}
      {label.rackLocation !== '' && <div dir="auto">{label.rackLocation}</div>}
    </div>
  );
}
