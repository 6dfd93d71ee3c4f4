// The longest texts the native side stores, in characters after trimming. Text boxes carry them as
// `maxLength`, so a value that would be refused on saving cannot be typed in the first place. The
// numbers come from the native catalogue through the generated bindings; none is written here.

import { textLimits, type ShopProfile } from './bindings.gen';

export { textLimits };

export const shopProfileLimits: Record<keyof ShopProfile, number> = {
  shopName: textLimits.shopName,
  ownerName: textLimits.shopOwnerName,
  branchName: textLimits.shopBranchName,
  city: textLimits.shopCity,
  address: textLimits.shopAddress,
  phone: textLimits.shopPhone,
  phone2: textLimits.shopPhone,
  email: textLimits.shopEmail,
  ntn: textLimits.shopNtn,
  gstNumber: textLimits.shopGstNumber,
  tagline: textLimits.shopTagline,
  footerText: textLimits.shopFooterText,
  bankDetails: textLimits.shopBankDetails,
};
