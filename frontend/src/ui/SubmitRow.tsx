import { useEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText } from '../bridge/result';
import { Alert } from './Alert';
import { Button } from './Button';

export interface SubmitRowProps {
  /** The last submission's failure, shown above the button; null when there is none. */
  error: unknown;
  disabled: boolean;
  children: ReactNode;
}

/** The end of a dialog's form: why the last submission failed, then the submit button. */
export function SubmitRow({ error, disabled, children }: SubmitRowProps) {
  const { t } = useTranslation();
  // The refusal's text above the button pushes the pressed button down: it stays in sight.
  const refused = Boolean(error);
  useEffect(() => {
    if (refused) document.activeElement?.scrollIntoView?.({ block: 'nearest' });
  }, [refused]);
  return (
    <>
      {error ? <Alert variant="destructive">{errorText(t, error)}</Alert> : null}
      <div className="flex justify-end">
        <Button type="submit" disabled={disabled}>
          {children}
        </Button>
      </div>
    </>
  );
}
