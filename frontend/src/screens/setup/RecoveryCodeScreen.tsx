import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { SetupResult } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';

export interface RecoveryCodeScreenProps {
  result: SetupResult;
  onStart: () => void;
}

/** The owner's recovery code, shown this once, until the owner says it is written down. */
export function RecoveryCodeScreen({ result, onStart }: RecoveryCodeScreenProps) {
  const { t } = useTranslation();
  const [written, setWritten] = useState(false);
  const ack = useRef<HTMLInputElement>(null);
  // The wizard's Finish button is gone: the focus goes to what the owner does next here.
  useEffect(() => ack.current?.focus(), []);
  const added = result.defaultsAdded;
  const anyAdded = added.categories !== 0 || added.services !== 0 || added.packages !== 0;
  return (
    <Card className="w-full max-w-xl">
      <CardHeader>
        <CardTitle>{t('setup.recoveryTitle')}</CardTitle>
        <CardDescription>{t('setup.recoveryIntro')}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        <p
          data-testid="recovery-code"
          className="select-all rounded-lg border-2 border-dashed border-primary p-4 text-center font-mono text-3xl font-bold tracking-widest"
        >
          {result.recoveryCode}
        </p>
        {anyAdded && (
          <p className="text-muted-foreground">
            {t('setup.addedSummary', { categories: added.categories, services: added.services, packages: added.packages })}
          </p>
        )}
        <label className="flex items-center gap-3">
          <input ref={ack} type="checkbox" className="h-5 w-5" checked={written} onChange={(e) => setWritten(e.target.checked)} />
          {t('setup.recoveryAck')}
        </label>
        <Button size="lg" className="w-full" disabled={!written} onClick={onStart}>
          {t('setup.start')}
        </Button>
      </CardContent>
    </Card>
  );
}
