// @vitest-environment jsdom
import { useQuery } from '@tanstack/react-query';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import { CommandError } from '../../bridge/CommandError';
import { renderWithCache } from '../../testing/fakeBridge';
import { SaveBar } from './SaveBar';
import { useSettingsRecord } from './useSettingsRecord';

afterEach(cleanup);

// jsdom lays nothing out; the elements asked to come into view are recorded instead.
let scrolledIntoView: Element[] = [];
beforeEach(() => {
  scrolledIntoView = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledIntoView.push(this);
  };
});

interface Shop {
  name: string;
  minutes: number;
}

/** A stored shop record and a save that trims the name, as the native side would. */
function fakeStore(first: Shop) {
  const store = {
    stored: first,
    sent: [] as Shop[],
    refuse: false,
    /** Holds the next save's answer until released. */
    hold: null as null | Promise<void>,
    load: async () => store.stored,
    save: async (shop: Shop) => {
      store.sent.push(shop);
      if (store.hold) await store.hold;
      if (store.refuse) throw new CommandError('validation', 'errors.idleLock');
      store.stored = { ...shop, name: shop.name.trim() };
      return store.stored;
    },
  };
  return store;
}

/** The copy holds the minutes as typed, as the shop profile's form does. */
function ShopForm({ store }: { store: ReturnType<typeof fakeStore> }) {
  const record = useSettingsRecord({
    query: { queryKey: ['shopProfile'], queryFn: store.load },
    toDraft: (s: Shop) => ({ name: s.name, minutesText: String(s.minutes) }),
    save: (d) => store.save({ name: d.name, minutes: Number(d.minutesText) }),
  });
  // What the cache holds, drawn beside the form so a test knows a reload has been drawn.
  const cached = useQuery({ queryKey: ['shopProfile'], queryFn: store.load });
  if (!record.draft) return null;
  const draft = record.draft;
  return (
    <form onSubmit={record.submit}>
      <p data-testid="cached">{cached.data?.name}</p>
      <input aria-label="Name" value={draft.name} onChange={(e) => record.edit((d) => ({ ...d, name: e.target.value }))} />
      <input aria-label="Minutes" value={draft.minutesText} onChange={(e) => record.edit((d) => ({ ...d, minutesText: e.target.value }))} />
      <SaveBar saving={record.saving} />
    </form>
  );
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save' }));

async function open(first: Shop = { name: 'Ali Autos', minutes: 10 }) {
  const store = fakeStore(first);
  const view = renderWithCache(<ShopForm store={store} />);
  await screen.findByDisplayValue(first.name);
  return { store, ...view };
}

describe('useSettingsRecord', () => {
  it('sends the edited copy, then shows the stored answer with "Saved"', async () => {
    const { store, client } = await open();
    type('Name', ' Ali Tyres ');
    type('Minutes', '15');
    save();
    await screen.findByText('Saved');
    expect(store.sent).toEqual([{ name: ' Ali Tyres ', minutes: 15 }]);
    expect(field('Name').value).toBe('Ali Tyres');
    expect(client.getQueryData(['shopProfile'])).toEqual({ name: 'Ali Tyres', minutes: 15 });

    type('Minutes', '20');
    await waitFor(() => expect(screen.queryByText('Saved')).toBeNull());
  });

  it('keeps the copy after a refused save, hides the error on the next change, and sends the copy again', async () => {
    const { store } = await open();
    store.refuse = true;
    type('Minutes', '0');
    save();
    const refusal = await screen.findByRole('alert');
    expect(refusal.textContent).toBe('Choose between 1 and 240 minutes.');
    expect(scrolledIntoView).toEqual([refusal]);
    expect(field('Minutes').value).toBe('0');

    type('Name', 'Ali Tyres');
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    store.refuse = false;
    save();
    await screen.findByText('Saved');
    expect(store.sent).toEqual([
      { name: 'Ali Autos', minutes: 0 },
      { name: 'Ali Tyres', minutes: 0 },
    ]);
  });

  it('follows a reload of the record until the user changes something, then keeps the changes', async () => {
    const { store, client } = await open();
    const reload = async (next: Shop) => {
      store.stored = next;
      await act(() => client.invalidateQueries({ queryKey: ['shopProfile'] }));
      await waitFor(() => expect(screen.getByTestId('cached').textContent).toBe(next.name));
    };
    await reload({ name: 'Ali Autos & Sons', minutes: 12 });
    expect(field('Name').value).toBe('Ali Autos & Sons');
    expect(field('Minutes').value).toBe('12');

    type('Minutes', '30');
    await reload({ name: 'Someone else', minutes: 5 });
    expect(field('Name').value).toBe('Ali Autos & Sons');
    expect(field('Minutes').value).toBe('30');
  });

  it('sends nothing more while a save runs', async () => {
    const { store } = await open();
    let release: () => void = () => undefined;
    store.hold = new Promise<void>((resolve) => {
      release = resolve;
    });
    save();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Save' }).hasAttribute('disabled')).toBe(true));
    fireEvent.submit(field('Name').form!);
    release();
    await screen.findByText('Saved');
    expect(store.sent).toHaveLength(1);
  });
});
