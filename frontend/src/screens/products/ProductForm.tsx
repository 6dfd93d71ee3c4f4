import { useMutation, useQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { ImageChange, ProductData, ProductDetail, ProductInput } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText, refusedWith } from '../../bridge/result';
import { useModule } from '../../app/StatusContext';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CheckRow } from '../../ui/CheckRow';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { FormSection } from './FormSection';
import { IndustryFields } from './IndustryFields';
import { MembershipSection } from './MembershipSection';
import { PackagePricesSection } from './PackagePricesSection';
import { PackageSuppliesSection } from './PackageSuppliesSection';
import { PartNumbersSection } from './PartNumbersSection';
import { amountBoxShown, emptyProduct, recordForKind } from './productForm';
import { ProductMainFields } from './ProductMainFields';
import { ProductPictureField } from './ProductPictureField';
import { ProductPriceFields } from './ProductPriceFields';
import type { ProductPatch } from './sectionProps';
import { TyreSection } from './TyreSection';
import { UnitsAndPacks } from './UnitsAndPacks';
import { useIndustryFields } from './useIndustryFields';
import { VariantsEditor } from './VariantsEditor';

export interface ProductFormProps {
  /** The product as loaded, or null for a new one. */
  detail: ProductDetail | null;
  onClose: () => void;
  onSaved: (saved: ProductDetail) => void;
}

/**
 * Adds or edits a product with all its parts; what shows follows the kind, the modules and the
 * industry's fields. Hidden fields keep their values; those of a section the kind has not are
 * neither checked nor sent. The native side checks the whole record, the form only the amounts
 * and the name.
 */
export function ProductForm({ detail, onClose, onSaved }: ProductFormProps) {
  const { t } = useTranslation();
  const [data, setData] = useState<ProductData>(() => detail?.data ?? emptyProduct());
  const [image, setImage] = useState<ImageChange>({ kind: 'keep' });
  const [preview, setPreview] = useState<string | null>(detail?.imageDataUrl ?? null);
  const [validity, setValidity] = useState<Record<string, boolean>>({});
  // Save stays pressable; a press with something missing says what, beside the fields concerned.
  const [pressed, setPressed] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const lookups = useQuery(queries.productLookups());
  // The record goes with the call: the hook takes new options only after the render's effects, later than a quick Save.
  const save = useMutation({ mutationFn: (input: ProductInput) => api.saveProduct(detail?.id ?? null, input), onSuccess: onSaved });
  const variantsOn = useModule('variants');
  const quickSaleOn = useModule('quick_sale');
  const partNumbersOn = useModule('part_numbers');
  const tyresOn = useModule('tyre_specs');
  const industry = useIndustryFields();

  const change = (patch: ProductPatch) => {
    if (save.isError) save.reset();
    setData((now) => ({ ...now, ...(typeof patch === 'function' ? patch(now) : patch) }));
  };
  const reportValid = (box: string, valid: boolean) => setValidity((now) => (now[box] === valid ? now : { ...now, [box]: valid }));

  const stock = data.kind === 'stock';
  const nameMissing = data.name.trim() === '';
  const boxesInvalid = Object.entries(validity).some(([box, valid]) => !valid && amountBoxShown(data.kind, box));
  const showProblem = pressed && boxesInvalid;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (save.isPending) return;
    if (nameMissing || boxesInvalid) {
      setPressed(true);
      formRef.current?.querySelector<HTMLElement>(nameMissing ? '#product-name' : '[aria-invalid="true"]')?.focus();
      return;
    }
    save.mutate({ data: recordForKind(data), image });
  };
  const props = { data, onChange: change };
  const taken = refusedWith(save.error, 'errors.codeTaken') ? 'code' : refusedWith(save.error, 'errors.barcodeTaken') ? 'barcode' : null;
  // The refusal's text above the buttons pushes the pressed Save down: it stays in sight.
  useEffect(() => {
    if (save.isError) document.activeElement?.scrollIntoView?.({ block: 'nearest' });
  }, [save.isError]);

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-h-[92vh] max-w-4xl overflow-y-auto" data-testid="product-form" aria-describedby={undefined}>
        <form ref={formRef} noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(detail ? 'products.edit' : 'products.add')}</DialogTitle>
          </DialogHeader>
          <ProductMainFields
            {...props}
            lookups={lookups.data}
            nameError={pressed && nameMissing ? t('errors.nameRequired') : undefined}
            taken={taken}
          />
          <ProductPriceFields {...props} lookups={lookups.data} onValid={reportValid} />
          {data.kind === 'package' && <PackagePricesSection {...props} onValid={reportValid} />}
          {stock && variantsOn && (
            <FormSection legend={t('products.variants')} columns={1}>
              <VariantsEditor
                options={data.options ?? []}
                variants={data.variants ?? []}
                price={data.retailPricePaisa}
                onChange={(options, variants) => change({ options, variants })}
              />
            </FormSection>
          )}
          {quickSaleOn && (
            <CheckRow
              id="product-quick-sale"
              label={t('products.quickSale')}
              checked={data.quickSale ?? false}
              onChange={(quickSale) => change({ quickSale })}
            />
          )}
          {data.kind === 'package' && <PackageSuppliesSection {...props} />}
          {data.kind === 'membership' && <MembershipSection {...props} />}
          {stock && industry.any && <IndustryFields {...props} onValid={reportValid} />}
          {stock && <UnitsAndPacks {...props} units={lookups.data?.units ?? []} />}
          {stock && tyresOn && <TyreSection {...props} />}
          {stock && partNumbersOn && <PartNumbersSection {...props} />}
          <div className="grid gap-3 md:grid-cols-2">
            <Field id="product-details" label={t('products.details')}>
              <textarea
                id="product-details"
                dir="auto"
                rows={2}
                className="rounded-md border border-input bg-background px-3 py-2 text-base"
                value={data.details}
                onChange={(e) => change({ details: e.target.value })}
              />
            </Field>
            <ProductPictureField
              preview={preview}
              onPicked={(dataUrl) => {
                setImage({ kind: 'set', dataUrl });
                setPreview(dataUrl);
              }}
              onRemove={() => {
                setImage({ kind: 'remove' });
                setPreview(null);
              }}
            />
          </div>
          <CheckRow id="product-active" label={t('products.active')} checked={data.isActive} onChange={(isActive) => change({ isActive })} />
          {detail && <p className="text-sm text-muted-foreground">{t('products.priceHistoryNote')}</p>}
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          {showProblem && (
            <p id="product-form-problem" className="text-end text-sm text-destructive">
              {t('validation.checkMarked')}
            </p>
          )}
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={save.isPending} onClick={onClose}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" disabled={save.isPending} aria-describedby={showProblem ? 'product-form-problem' : undefined}>
              {t('common.save')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
