import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { WarrantyCard } from './WarrantyCard';
import { MIN_LOOKUP } from './warrantyStatus';

const typingDelayMs = 250;

/** Finds the warranties of sold items by serial or IMEI, invoice number or phone. */
export function WarrantyDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const q = useDebounced(text.trim(), typingDelayMs);
  const lookup = useQuery({ ...queries.warranties(q), enabled: q.length >= MIN_LOOKUP });
  const searching = q.length >= MIN_LOOKUP;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[92vh] max-w-4xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{t('warranty.title')}</DialogTitle>
          <DialogDescription>{t('warranty.hint')}</DialogDescription>
        </DialogHeader>
        <SearchInput autoFocus value={text} onChange={setText} placeholder={t('warranty.search')} />
        {searching && lookup.isError && <Alert variant="destructive">{errorText(t, lookup.error)}</Alert>}
        {searching && lookup.data && (
          <div className="grid gap-2" data-testid="warranties">
            {lookup.data.map((row) => (
              <WarrantyCard key={row.id} row={row} />
            ))}
            {lookup.data.length === 0 && <p className="py-4 text-center text-muted-foreground">{t('warranty.none')}</p>}
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
