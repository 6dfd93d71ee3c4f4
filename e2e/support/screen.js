// A virtual screen for the desktop window, and what is on it.
import { spawn, execFileSync } from 'node:child_process';

/**
 * A virtual screen of the window's own size, so that the screen's picture is the window's. Xvfb
 * picks a free display and writes its number once it takes connections.
 */
export function startScreen() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1366x768x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((ready, fail) => {
    let said = '';
    child.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) ready({ child, display: ':' + said.trim() });
    });
    child.on('error', (e) => fail(new Error('cannot start Xvfb: ' + e.message)));
    child.on('exit', (code) => fail(new Error('Xvfb ended with ' + code)));
  });
}

/** The whole screen of `display` as a picture in `file`. */
export function screenshot(display, file) {
  execFileSync('import', ['-display', display, '-window', 'root', file]);
}
