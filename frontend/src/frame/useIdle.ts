import { useEffect, useRef } from 'react';

const activityEvents = ['keydown', 'mousedown', 'mousemove', 'wheel', 'touchstart'] as const;
const checkEveryMs = 15_000;
const pingEveryMs = 60_000;

/**
 * Watches the user's input: `onIdle` runs once no input came for `minutes` (at least one), checked
 * every 15 s; `onActivity` runs on input at most once a minute, to keep the native session alive.
 * The latest callbacks are always the ones called; a change of minutes keeps both times.
 */
export function useIdle(minutes: number, onIdle: () => void, onActivity: () => void): void {
  const lastActivity = useRef(0);
  const lastPing = useRef(0);
  const callbacks = useRef({ onIdle, onActivity });
  useEffect(() => {
    callbacks.current = { onIdle, onActivity };
  });

  useEffect(() => {
    const now = Date.now();
    lastActivity.current = now;
    lastPing.current = now;
  }, []);

  useEffect(() => {
    const idleMs = Math.max(1, Number.isFinite(minutes) ? minutes : 1) * 60_000;
    const onInput = () => {
      const now = Date.now();
      lastActivity.current = now;
      if (now - lastPing.current > pingEveryMs) {
        lastPing.current = now;
        callbacks.current.onActivity();
      }
    };
    for (const name of activityEvents) window.addEventListener(name, onInput, { passive: true });
    const timer = window.setInterval(() => {
      if (Date.now() - lastActivity.current >= idleMs) callbacks.current.onIdle();
    }, checkEveryMs);
    return () => {
      for (const name of activityEvents) window.removeEventListener(name, onInput);
      window.clearInterval(timer);
    };
  }, [minutes]);
}
