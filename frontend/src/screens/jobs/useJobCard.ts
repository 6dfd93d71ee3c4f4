import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { JobCardInput, JobCardView } from '../../bridge/bindings.gen';
import { jobCardInput, newJobForm, type JobCardStart } from './jobCardForm';

/** What the parts table shows of a variant: the card stores only its id. */
export interface PartName {
  name: string;
  code: string;
  rack: string;
}

export type JobAction = (view: JobCardView) => Promise<JobCardView | void>;

/** A change of the form, or a change worked out from the form as it is by then. */
export type FormPatch = Partial<JobCardInput> | ((form: JobCardInput) => Partial<JobCardInput>);

function patched(form: JobCardInput | null, patch: FormPatch): JobCardInput | null {
  if (!form) return form;
  return { ...form, ...(typeof patch === 'function' ? patch(form) : patch) };
}

function namesOf(view: JobCardView): Map<number, PartName> {
  return new Map(view.parts.map((p) => [p.variantId, { name: p.name, code: p.code, rack: p.rackLocation }]));
}

/**
 * The dialog's card: the last saved view, the form being edited, and the actions that move it
 * along. Every action first saves unsaved edits (a new card gets its number that way), so what is
 * printed, estimated or billed is always the stored card.
 */
export function useJobCard(start: JobCardStart) {
  const { t } = useTranslation();
  const [cardId, setCardId] = useState<number | null>(start.id);
  const [view, setView] = useState<JobCardView | null>(null);
  const [form, setForm] = useState<JobCardInput | null>(() => (start.id === null ? newJobForm(start.customerId, start.vehicleId, t) : null));
  const [names, setNames] = useState<Map<number, PartName>>(() => new Map());
  const [dirty, setDirty] = useState(false);
  const [busy, setBusy] = useState(false);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [error, setError] = useState<unknown>(null);

  const apply = useCallback((next: JobCardView) => {
    setView(next);
    setCardId(next.id);
    setForm(jobCardInput(next));
    setNames(namesOf(next));
    setDirty(false);
  }, []);

  useEffect(() => {
    if (start.id === null) return;
    let live = true;
    api.getJobCard(start.id).then(
      (loaded) => live && apply(loaded),
      (e: unknown) => live && setLoadError(e),
    );
    return () => {
      live = false;
    };
  }, [start.id, apply]);

  const edit = (patch: FormPatch) => {
    setForm((f) => patched(f, patch));
    setDirty(true);
  };

  /** Puts a value into the form that the user did not type: it leaves the card unchanged. */
  const fill = useCallback((patch: FormPatch) => setForm((f) => patched(f, patch)), []);

  const remember = (variantId: number, name: PartName) => setNames((m) => new Map(m).set(variantId, name));

  const store = async (input: JobCardInput): Promise<JobCardView> => {
    const saved = await api.saveJobCard(cardId, input);
    apply(saved);
    return saved;
  };

  const attempt = async (work: () => Promise<void>) => {
    setError(null);
    setBusy(true);
    try {
      await work();
    } catch (e) {
      setError(e);
    } finally {
      setBusy(false);
    }
  };

  const save = () => attempt(async () => void (form && (await store(form))));

  const run = (action: JobAction) =>
    attempt(async () => {
      if (!form) return;
      const current = dirty || !view ? await store(form) : view;
      const answer = await action(current);
      if (answer) apply(answer);
    });

  const cancel = async (reason: string) => {
    if (cardId === null) return;
    apply(await api.cancelJobCard(cardId, reason));
  };

  return { cardId, view, form, names, dirty, busy, loadError, error, edit, fill, remember, save, run, cancel };
}

export type JobCardState = ReturnType<typeof useJobCard>;
