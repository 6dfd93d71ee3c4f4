// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { AmountInput } from './AmountInput';
import { Field } from './Field';
import { Input } from './Input';
import { LogoField } from './LogoField';
import { NativeSelect } from './NativeSelect';

afterEach(cleanup);

/** The text of the elements that describe the control labelled `label`, or null when none does. */
function description(label: string): string | null {
  const ids = screen.getByLabelText(label).getAttribute('aria-describedby');
  if (ids === null) return null;
  return ids
    .split(' ')
    .map((id) => document.getElementById(id)?.textContent ?? `(no element ${id})`)
    .join(' | ');
}

const controls: [string, (id: string) => ReactNode][] = [
  ['Input', (id) => <Input id={id} />],
  ['NativeSelect', (id) => <NativeSelect id={id} />],
  ['AmountInput', (id) => <AmountInput id={id} value={null} onChange={() => undefined} optional />],
];

describe('Field', () => {
  // legend: control, error, hint, what describes the control
  it.each(
    controls.flatMap(([name, control]) =>
      [
        [undefined, undefined, null],
        [undefined, 'Letters only', 'Letters only'],
        ['Required', undefined, 'Required'],
        ['Required', 'Letters only', 'Required'],
      ].map(([error, hint, described]) => [name, control, error, hint, described] as const),
    ),
  )('links the %s to the line shown (error %s, hint %s)', (_name, control, error, hint, described) => {
    render(
      <Field id="f-code" label="Code" error={error} hint={hint}>
        {control('f-code')}
      </Field>,
    );
    expect(description('Code')).toBe(described);
  });

  it("keeps the error line's id, which the page objects read", () => {
    render(
      <Field id="f-code" label="Code" error="Required">
        <Input id="f-code" />
      </Field>,
    );
    expect(document.getElementById('f-code-error')?.textContent).toBe('Required');
  });

  it('lets a control name its own description', () => {
    render(
      <>
        <Field id="f-code" label="Code" hint="Letters only">
          <Input id="f-code" aria-describedby="elsewhere" />
        </Field>
        <p id="elsewhere">Said elsewhere</p>
      </>,
    );
    expect(description('Code')).toBe('Said elsewhere');
  });

  it.each([
    [undefined, 'PNG, JPEG or WebP, up to 512 KB. Printed on invoices.'],
    ['The image is larger than 512 KB.', 'The image is larger than 512 KB.'],
  ])('describes the logo picker by its hint or its error (%s)', (error, described) => {
    render(<LogoField id="f-logo" preview={null} error={error} onChoose={() => undefined} onRemove={() => undefined} />);
    expect(description('Shop logo')).toBe(described);
  });
});
