// The longest texts the native side stores, in characters after trimming. Text boxes carry them as
// `maxLength`, so a value that would be refused on saving cannot be typed in the first place.

import type { ShopProfile } from './bindings.gen';

export const shopProfileLimits: Record<keyof ShopProfile, number> = {
  shopName: 80,
  ownerName: 80,
  branchName: 80,
  city: 60,
  address: 200,
  phone: 40,
  phone2: 40,
  email: 120,
  ntn: 30,
  gstNumber: 30,
  tagline: 120,
  footerText: 500,
  bankDetails: 300,
};

export const textLimits = {
  /** A person who signs in, in the wizard and in Users. */
  userName: 60,
  username: 32,
  password: 64,
  staffName: 80,
  staffPhone: 40,
  staffIdNumber: 20,
  paymentTypeName: 40,
  freeServiceName: 80,
  invoicePrefix: 10,
  numberFormat: 40,
  additionalTextCaption: 40,
} as const;
