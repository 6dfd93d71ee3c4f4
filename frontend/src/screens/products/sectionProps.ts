import type { ProductData } from '../../bridge/bindings.gen';

/** A change of some fields, or one worked out from the record as it is when the change lands (after an answer came back). */
export type ProductPatch = Partial<ProductData> | ((data: ProductData) => Partial<ProductData>);

/** What every part of the product form gets: the record and a way to change some of its fields. */
export interface SectionProps {
  data: ProductData;
  onChange: (patch: ProductPatch) => void;
}

/** Amount boxes report whether their text reads as an amount; Save waits for all of them. */
export type ReportValid = (box: string, valid: boolean) => void;
