// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { JobCardView } from '../bridge/bindings.gen';
import { jobLabour, jobPart, jobView } from '../screens/jobs/jobTestKit';
import { shopView } from '../testing/printSettings';
import { tableText } from '../testing/tableText';
import { JobCardPrint } from './JobCardPrint';

afterEach(cleanup);

function printed(job: JobCardView, estimate: boolean) {
  render(<JobCardPrint job={job} shop={shopView()} estimate={estimate} />);
  const root = screen.getByTestId(estimate ? 'estimate-print' : 'job-card-print');
  return {
    root,
    details: tableText(screen.getByTestId('job-print-details')),
    lines: tableText(screen.getByTestId('job-print-lines')),
  };
}

const pads = jobPart();
const oil = jobPart({ variantId: 12, name: 'Brake oil', rackLocation: '', qtyMilli: 500, pricePaisa: 90_000, totalPaisa: 45_000 });
const fitting = jobLabour();
const testDrive = jobLabour({ description: 'Test drive', mechanic: null, mechanicStaffId: null, hoursMilli: 0, amountPaisa: 0 });
const job = jobView({ parts: [pads, oil], labour: [fitting, testDrive], estimatePaisa: 425_000 });

describe('JobCardPrint', () => {
  it('prints the job card for the floor: header, details, checklist, racks and the estimate spanning four cells', () => {
    const { root, details, lines } = printed(job, false);
    expect(root.textContent?.startsWith('Job cardJC-2610-00007 · 09-10-2026Ali Autos12 Ferozepur Road0300-1234567')).toBe(true);
    expect(details).toEqual([
      ['Customer', 'Sana Malik 0321-7654321', 'Vehicle', 'LEA-1234 Toyota Corolla'],
      ['Odometer (km)', '123,456', 'Fuel', '1/2'],
      ['Mechanic', 'Aslam', 'Promised for', '2026-10-09 14:30'],
    ]);
    expect(screen.getByTestId('job-print-checklist').textContent).toBe('Spare wheel: OK · Lights: Needs attention');
    expect(lines).toEqual([
      ['Item', 'Rack', 'Qty', 'Rate', 'Amount'],
      ['Brake pads', 'B2', '2', 'Rs. 1,500', 'Rs. 3,000'],
      ['Brake oil', '', '0.5', 'Rs. 900', 'Rs. 450'],
      ['Fit brake pads (Aslam)', '', '1.5 h', '', 'Rs. 800'],
      ['Test drive', '', '', '', 'Rs. 0'],
      ['Estimate', 'Rs. 4,250'],
    ]);
    expect(screen.getByText('Estimate', { selector: 'td' }).getAttribute('colspan')).toBe('4');
    expect(root.textContent).not.toContain('Prices are estimates');
    expect(root.textContent?.endsWith("Customer's signatureFor the workshop")).toBe(true);
  });

  it('prints the estimate for the customer without checklist or racks, with the note and a three-cell total', () => {
    const { root, lines } = printed(job, true);
    expect(root.textContent?.startsWith('EstimateJC-2610-00007')).toBe(true);
    expect(screen.queryByTestId('job-print-checklist')).toBeNull();
    expect(lines[0]).toEqual(['Item', 'Qty', 'Rate', 'Amount']);
    expect(lines[1]).toEqual(['Brake pads', '2', 'Rs. 1,500', 'Rs. 3,000']);
    expect(lines.at(-1)).toEqual(['Estimate', 'Rs. 4,250']);
    expect(screen.getByText('Estimate', { selector: 'td' }).getAttribute('colspan')).toBe('3');
    expect(root.textContent).toContain('Prices are estimates; the final bill may differ if more work is needed, which we will ask you about first.');
  });

  it.each([
    ['neither mechanic nor promised time', { mechanic: null, promisedAt: null }, null],
    ['a mechanic only', { promisedAt: null }, ['Mechanic', 'Aslam', 'Promised for', '']],
    ['a bare promised date', { mechanic: null, promisedAt: '2026-10-10' }, ['Mechanic', '', 'Promised for', '2026-10-10']],
  ])('prints the third detail row only with a mechanic or promised time: %s', (_, over, third) => {
    const { details } = printed(jobView(over), false);
    expect(details.length).toBe(third ? 3 : 2);
    if (third) expect(details[2]).toEqual(third);
  });

  it('prints a dash for no odometer and leaves out empty complaints and checklist', () => {
    const { root, details } = printed(jobView({ odometerKm: null, complaints: '', checklist: [] }), false);
    expect(details[1]).toEqual(['Odometer (km)', '—', 'Fuel', '1/2']);
    expect(root.textContent).not.toContain("Customer's complaints");
    expect(screen.queryByTestId('job-print-checklist')).toBeNull();
  });

  it.each([false, true])("isolates an Urdu customer's name from the phone after it (estimate %s), and a mechanic's from the labour", (estimate) => {
    const urdu = jobView({ customer: 'محمد علی', phone: '03005550001', labour: [jobLabour({ mechanic: 'اسلم' })] });
    printed(urdu, estimate);
    // Each text its own isolate in the cell's left-to-right order: the digits cannot join the name's run.
    const isolates = (cell: Element) => [...cell.childNodes].map((n) => (n.nodeName === 'BDI' ? `[${n.textContent}]` : n.textContent)).join('');
    expect(isolates(screen.getByTestId('job-print-customer'))).toBe('[محمد علی] [03005550001]');
    const labour = screen.getByText('Fit brake pads').closest('td') as Element;
    expect(isolates(labour)).toBe('[Fit brake pads] ([اسلم])');
  });

  it('keeps the line breaks of the complaints', () => {
    const { root } = printed(jobView({ complaints: 'Brakes squeal\nAC weak' }), false);
    const text = [...root.querySelectorAll('div')].find((d) => d.textContent === 'Brakes squeal\nAC weak');
    expect(text?.style.whiteSpace).toBe('pre-wrap');
  });
});
