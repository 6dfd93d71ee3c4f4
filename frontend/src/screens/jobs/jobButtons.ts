// The estimate and status buttons a saved card offers, by its current states.

export interface StateButton {
  labelKey: string;
  /** The status the button sends. */
  status: string;
}

const approve = { labelKey: 'jobs.approve', status: 'approved' };
const reject = { labelKey: 'jobs.reject', status: 'rejected' };
const start = { labelKey: 'jobs.start', status: 'in_progress' };
const ready = { labelKey: 'jobs.markReady', status: 'ready' };

const byEstimate: Record<string, StateButton[]> = {
  none: [approve, { labelKey: 'jobs.sendEstimate', status: 'pending' }],
  pending: [approve, reject],
  approved: [reject],
  rejected: [approve],
};

const byStatus: Record<string, StateButton[]> = {
  open: [start, ready],
  in_progress: [ready],
};

export function estimateButtons(estimateStatus: string): StateButton[] {
  return byEstimate[estimateStatus] ?? [];
}

export function statusButtons(status: string): StateButton[] {
  return byStatus[status] ?? [];
}
