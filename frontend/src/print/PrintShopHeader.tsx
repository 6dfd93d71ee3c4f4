import type { ShopProfileView } from '../bridge/bindings.gen';

export interface PrintShopHeaderProps {
  shop: ShopProfileView;
  /** Small sheets and the roll: smaller name, no logo, less space below. */
  compact: boolean;
}

/** The shop's name, branch, tagline, address and phones, centred at the top of a printout. */
export function PrintShopHeader({ shop, compact }: PrintShopHeaderProps) {
  const p = shop.profile;
  const phones = [p.phone, p.phone2].filter(Boolean).join(' · ');
  return (
    <div style={{ textAlign: 'center', marginBottom: compact ? 4 : 8 }}>
      {!compact && shop.logoDataUrl && <img src={shop.logoDataUrl} alt="" style={{ display: 'block', maxHeight: 56, margin: '0 auto 4px' }} />}
      <div dir="auto" style={{ fontWeight: 'bold', fontSize: compact ? '1.2em' : '1.5em' }}>
        {p.shopName}
      </div>
      {p.branchName && <div dir="auto">{p.branchName}</div>}
      {p.tagline && (
        <div dir="auto" style={{ fontStyle: 'italic' }}>
          {p.tagline}
        </div>
      )}
      {p.address && <div dir="auto">{p.city ? `${p.address}, ${p.city}` : p.address}</div>}
      {phones && <div>{phones}</div>}
    </div>
  );
}
