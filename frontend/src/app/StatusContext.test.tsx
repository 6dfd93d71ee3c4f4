// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { statusRecord } from '../testing/fakeBridge';
import { useModule, useStatus } from './StatusContext';
import { StatusProvider } from './StatusProvider';
import { useTerm } from './useTerm';

afterEach(cleanup);

function Probe() {
  const term = useTerm();
  const status = useStatus();
  const vehicles = useModule('vehicles');
  return <p>{`${term('products')}|${term('vehicle')}|${vehicles}|${status === null}`}</p>;
}

describe('status hooks', () => {
  it.each([
    ['spare_parts', 'Parts|Vehicle|true|false'],
    ['bike_shop', 'Products|Bike|true|false'],
    ['clothing', 'Articles|Vehicle|true|false'],
    ['', 'Products|Vehicle|true|false'],
  ])('inside the shell with the industry %j: %s', (industry, expected) => {
    render(
      <StatusProvider status={statusRecord({ industry, modules: ['vehicles'] })}>
        <Probe />
      </StatusProvider>,
    );
    expect(screen.getByRole('paragraph').textContent).toBe(expected);
  });

  it('outside the shell gives no status, no module and the default words', () => {
    render(<Probe />);
    expect(screen.getByRole('paragraph').textContent).toBe('Products|Vehicle|false|true');
  });
});
