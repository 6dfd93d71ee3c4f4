import type { ShopProfileView } from '../bridge/bindings.gen';

export interface ReceiptHeaderProps {
  shop: ShopProfileView;
  title: string;
}

/** The shop's name, address and phone above a receipt's title. */
export function ReceiptHeader({ shop, title }: ReceiptHeaderProps) {
  const p = shop.profile;
  // The city alone says too little to print; it only completes an address.
  const place = p.address ? [p.address, p.city].filter(Boolean).join(', ') : '';
  return (
    <div style={{ textAlign: 'center', marginBottom: 6 }}>
      <div dir="auto" style={{ fontWeight: 'bold', fontSize: '1.3em' }}>
        {p.shopName}
      </div>
      {place && <div dir="auto">{place}</div>}
      {p.phone && <div dir="auto">{p.phone}</div>}
      <div style={{ fontWeight: 'bold', marginTop: 4 }}>{title}</div>
    </div>
  );
}
