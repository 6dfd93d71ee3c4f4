import { useTranslation } from 'react-i18next';

export interface LayoutPreviewProps {
  /** Vehicles on: the service-first counter; else the barcode-first one. */
  service: boolean;
}

/** A schematic of the sales screen the chosen features lead to. */
export function LayoutPreview({ service }: LayoutPreviewProps) {
  const { t } = useTranslation();
  return (
    <figure data-testid="layout-preview" className="flex flex-col gap-2 rounded-lg border bg-card p-4">
      <figcaption className="font-medium">{t('setup.preview')}</figcaption>
      <div className="flex gap-3" aria-hidden="true">
        <div className="flex flex-1 flex-col gap-2">
          <div className="h-4 rounded bg-muted-foreground/30" />
          {service ? (
            <div className="grid grid-cols-3 gap-2">
              <div className="h-8 rounded bg-accent" />
              <div className="h-8 rounded bg-accent" />
              <div className="h-8 rounded bg-accent" />
            </div>
          ) : (
            <div className="h-8 rounded border-2 border-dashed border-muted-foreground/40" />
          )}
          <div className="h-2 rounded bg-muted" />
          <div className="h-2 rounded bg-muted" />
          <div className="h-2 rounded bg-muted" />
        </div>
        <div className="flex w-12 flex-col gap-2">
          <div className="h-2 rounded bg-muted" />
          <div className="h-6 rounded bg-highlight" />
          <div className="h-6 rounded bg-primary" />
        </div>
      </div>
      <p className="text-sm text-muted-foreground">{t(service ? 'setup.previewService' : 'setup.previewRetail')}</p>
    </figure>
  );
}
