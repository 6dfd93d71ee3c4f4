import { nextPaint } from './nextPaint';

// Every event of a press, so that no part of it reaches the page's handlers on its own.
const PRESS_EVENTS = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'auxclick'] as const;

interface Point {
  x: number;
  y: number;
}

const pointOf = (event: Event): Point => ({ x: (event as MouseEvent).clientX, y: (event as MouseEvent).clientY });

/** Presses the primary button at a point of the screen, as the pointer would. */
function pressAt({ x, y }: Point): void {
  const target = document.elementFromPoint(x, y);
  if (!target) return;
  const at = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, button: 0 };
  const pointer = { ...at, pointerId: 1, pointerType: 'mouse', isPrimary: true };
  target.dispatchEvent(new PointerEvent('pointerdown', { ...pointer, buttons: 1 }));
  target.dispatchEvent(new MouseEvent('mousedown', { ...at, buttons: 1, detail: 1 }));
  const focusable = target.closest<HTMLElement>('button, a[href], input, select, textarea, [tabindex]');
  if (focusable && !focusable.matches(':disabled')) focusable.focus();
  target.dispatchEvent(new PointerEvent('pointerup', pointer));
  target.dispatchEvent(new MouseEvent('mouseup', { ...at, detail: 1 }));
  target.dispatchEvent(new MouseEvent('click', { ...at, detail: 1 }));
}

/** Swallows what is left of a press begun while the pointer was held: its release and its click. */
function swallowRestOfPress(): void {
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    // The click, if one comes, follows the release in the same task.
    if (event.type === 'click') stop();
    else if (event.type === 'pointerup' || event.type === 'mouseup') setTimeout(stop);
  };
  const stop = () => {
    for (const type of PRESS_EVENTS) window.removeEventListener(type, swallow, true);
  };
  for (const type of PRESS_EVENTS) window.addEventListener(type, swallow, true);
}

/**
 * Runs the window's print with the page's presses held until a moment after it ends. The window's
 * engine still hands the page input that reached it just before a print began while the page is
 * laid out for paper, so such a press lands on the paper's layout: a paper button pressed right
 * after another printed nothing and its click fell on the dialog's backdrop, closing the dialog. The
 * window also gives the page what it held during the print as soon as the print ends, before the
 * page has heard so. Presses that reach the page meanwhile are made again, in order and at the same
 * points, once the screen is drawn again.
 */
export async function holdPointerWhile<T>(print: () => Promise<T>): Promise<T> {
  const presses: Point[] = [];
  // A press whose going down was held; its click is then the end of a press already noted.
  let pressing = false;
  const hold = (event: Event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    if ((event as MouseEvent).button !== 0) return;
    if (event.type === 'pointerdown' || event.type === 'mousedown') {
      if (!pressing) presses.push(pointOf(event));
      pressing = true;
    } else if (event.type === 'click') {
      // A click whose going down reached the page before the hold began is noted here.
      if (!pressing) presses.push(pointOf(event));
      pressing = false;
    }
  };
  const release = () => {
    for (const type of PRESS_EVENTS) window.removeEventListener(type, hold, true);
    presses.forEach(pressAt);
    if (pressing) swallowRestOfPress();
  };
  for (const type of PRESS_EVENTS) window.addEventListener(type, hold, true);
  try {
    return await print();
  } finally {
    // Once the caller has taken the print's end in and the screen is drawn again: a button
    // disabled while the print ran (the job card's estimate beside its card) is enabled by then.
    setTimeout(() => void nextPaint().then(release));
  }
}
