import type { Label } from '../bridge/bindings.gen';
import { formatMoney } from '../i18n/format';

export interface ProductLabelProps {
  label: Label;
  showPrice: boolean;
}

// A label's lines, set closer than a printout's usual ones, in whole pixels as every print line.
const line = { lineHeight: 'round(down, 1.25em, 1px)' } as const;

/** The price to pay, and the retail price struck through above it only when the discount really is lower. */
function LabelPrice({ label }: { label: Label }) {
  const discounted = label.discountedPricePaisa;
  const pay = discounted ?? label.retailPricePaisa;
  return (
    <div data-testid="label-price" style={{ ...line, fontWeight: 'bold', fontSize: '1.3em' }}>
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
    // A little under the 28 mm between the page's margins: the window's engine cuts its page
    // height down to whole pixels, and a label a fraction too tall spilled onto a page of its own.
    // The lines are set close so the rack line still fits under the 12 mm of bars.
    <div data-testid="product-label" style={{ textAlign: 'center', overflow: 'hidden', height: '27.5mm' }}>
      <div dir="auto" style={{ ...line, fontWeight: 'bold', whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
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
      <div style={{ ...line, fontFamily: 'monospace' }}>{label.barcodeText}</div>
      {showPrice && <LabelPrice label={label} />}
      {label.rackLocation !== '' && (
        <div dir="auto" style={line}>
          {label.rackLocation}
        </div>
      )}
    </div>
  );
}
