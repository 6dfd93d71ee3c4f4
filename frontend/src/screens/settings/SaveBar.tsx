import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';

export interface SaveBarProps {
  /** The save's state, as a mutation reports it. */
  saving: { isPending: boolean; isSuccess: boolean; isError: boolean; error: unknown };
  /** The note once saved; "Saved" unless given. */
  savedText?: string;
}

/**
 * The foot of a settings form: its submit button, the note once saved, and a refused save's error.
 * The error is scrolled into view when it appears: a long form is often submitted with Enter from
 * a field far above, and the message would stay below the screen.
 */
export function SaveBar({ saving, savedText }: SaveBarProps) {
  const { t } = useTranslation();
  const refusal = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (saving.isError) refusal.current?.scrollIntoView({ block: 'nearest' });
  }, [saving.isError, saving.error]);

  return (
    <>
      <div className="flex items-center gap-3">
        <Button type="submit" disabled={saving.isPending}>
          {t('common.save')}
        </Button>
        {saving.isSuccess && <span className="text-muted-foreground">{savedText ?? t('common.saved')}</span>}
      </div>
      {saving.isError && (
        <Alert ref={refusal} variant="destructive">
          {errorText(t, saving.error)}
        </Alert>
      )}
    </>
  );
}
