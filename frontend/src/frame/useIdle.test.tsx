// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { useIdle } from './useIdle';

const onIdle = vi.fn();
const onActivity = vi.fn();

function Watcher({ minutes }: { minutes: number }) {
  useIdle(minutes, onIdle, onActivity);
  return null;
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const move = () => act(() => void window.dispatchEvent(new MouseEvent('mousemove')));

beforeEach(() => {
  vi.useFakeTimers();
  onIdle.mockReset();
  onActivity.mockReset();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useIdle', () => {
  it('locks between the set minutes and 15 s after the last input', () => {
    render(<Watcher minutes={2} />);
    advance(60_000);
    move();
    advance(105_000);
    expect(onIdle).not.toHaveBeenCalled();
    advance(15_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it.each([0, -5])('treats %d minutes as one minute', (minutes) => {
    render(<Watcher minutes={minutes} />);
    advance(45_000);
    expect(onIdle).not.toHaveBeenCalled();
    advance(15_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('pings only when more than a minute passed since the last ping', () => {
    render(<Watcher minutes={5} />);
    advance(59_000);
    move();
    expect(onActivity).not.toHaveBeenCalled();
    advance(59_000);
    move();
    expect(onActivity).toHaveBeenCalledTimes(1);
    advance(30_000);
    move();
    expect(onActivity).toHaveBeenCalledTimes(1);
    expect(onIdle).not.toHaveBeenCalled();
  });

  it('keeps its times when the minutes change, and stops when unmounted', () => {
    const view = render(<Watcher minutes={10} />);
    advance(90_000);
    view.rerender(<Watcher minutes={1} />);
    advance(15_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
    view.unmount();
    advance(60_000);
    move();
    expect(onIdle).toHaveBeenCalledTimes(1);
    expect(onActivity).not.toHaveBeenCalled();
  });
});
