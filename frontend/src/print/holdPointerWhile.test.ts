// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { holdPointerWhile } from './holdPointerWhile';

// The events of one press, as the engine sends them.
const down = ['pointerdown', 'mousedown'];
const up = ['pointerup', 'mouseup', 'click'];

function send(target: Element, types: string[], x = 10, y = 20): void {
  for (const type of types) {
    const Event = type.startsWith('pointer') ? PointerEvent : MouseEvent;
    target.dispatchEvent(new Event(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0 }));
  }
}

describe('holdPointerWhile', () => {
  let button: HTMLButtonElement;
  let clicks: string[];
  let endPrint: () => void;
  let printed: Promise<void>;

  beforeEach(() => {
    clicks = [];
    button = document.createElement('button');
    // As the job card's buttons: disabled while its print runs, enabled once the caller hears it ended.
    button.disabled = true;
    button.addEventListener('click', () => clicks.push(button.disabled ? 'lost' : 'click'));
    document.body.append(button);
    document.elementFromPoint = vi.fn(() => button);
    printed = holdPointerWhile(() => new Promise<void>((resolve) => (endPrint = resolve))).then(() => {
      button.disabled = false;
    });
  });

  afterEach(() => {
    button.remove();
  });

  it.each([
    ['pressed and released while the print runs', () => send(document.body, [...down, ...up]), () => undefined],
    ['pressed before the print and released while it runs', () => send(document.body, up), () => undefined],
    ['pressed while the print runs and released after it', () => send(document.body, down), () => send(button, up)],
  ])('a press %s is made once, on the screen, after the caller took the print in', async (_, duringPrint, afterPrint) => {
    duringPrint();
    expect(clicks).toEqual([]);
    endPrint();
    await printed;
    afterPrint();
    await vi.waitFor(() => expect(clicks).toEqual(['click']));
    expect(document.elementFromPoint).toHaveBeenCalledWith(10, 20);
    expect(document.activeElement).toBe(button);
  });

  it('makes two presses in the order they came, and lets presses through once it is over', async () => {
    const other = document.createElement('button');
    other.addEventListener('click', () => clicks.push('other'));
    document.body.append(other);
    send(document.body, [...down, ...up], 10, 20);
    send(document.body, [...down, ...up], 30, 40);
    vi.mocked(document.elementFromPoint).mockImplementation((x) => (x === 10 ? button : other));
    endPrint();
    await printed;
    await vi.waitFor(() => expect(clicks).toEqual(['click', 'other']));
    send(other, [...down, ...up]);
    expect(clicks).toEqual(['click', 'other', 'other']);
    other.remove();
  });
});
