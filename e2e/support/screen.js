// A virtual screen for the desktop window, and what is on it.
import assert from 'node:assert/strict';
import { spawn, execFile, execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { isMainThread, parentPort, Worker, workerData } from 'node:worker_threads';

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

/** The layout of an X window dump's pixels: where they start, the picture's size, bytes a pixel and a line. */
function xwdLayout(xwd) {
  // The header's fields are 32-bit, most significant byte first.
  const field = (index) => xwd.readUInt32BE(index * 4);
  const [headerSize, width, height, bitsPerPixel, bytesPerLine, colours] = [0, 4, 5, 11, 12, 19].map(field);
  assert.ok(bitsPerPixel === 24 || bitsPerPixel === 32, `a picture of ${bitsPerPixel} bits a pixel`);
  return { pixels: headerSize + colours * 12, width, height, bytes: bitsPerPixel / 8, bytesPerLine };
}

// xwd walks the windows under the root and gives up on one closed meanwhile (BadWindow): that is
// the moment a window went away, the very one to picture, so it is pictured again at once.
const closedWhileDumped = (error) => /BadWindow/.test(String(error.stderr ?? error.message));

/** An X window dump of the whole screen of `display`. */
function rootDump(display) {
  for (let tries = 1; ; tries += 1) {
    try {
      return execFileSync('xwd', ['-root', '-silent', '-display', display], { maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      if (tries >= 5 || !closedWhileDumped(error)) throw error;
    }
  }
}

/**
 * The pixels of the screen of `display` inside `box` ({ x, y, width, height } in screen pixels), as
 * one buffer: two takes of a region are equal when it shows the same.
 */
export function screenRegion(display, box) {
  const xwd = rootDump(display);
  const { pixels, width, height, bytes, bytesPerLine } = xwdLayout(xwd);
  const [left, top] = [Math.max(0, box.x), Math.max(0, box.y)];
  const [right, bottom] = [Math.min(width, box.x + box.width), Math.min(height, box.y + box.height)];
  const rows = [];
  for (let y = top; y < bottom; y += 1) rows.push(xwd.subarray(pixels + y * bytesPerLine + left * bytes, pixels + y * bytesPerLine + right * bytes));
  return Buffer.concat(rows);
}

/**
 * Whether the screen's picture in `xwd` (an X window dump of the root) is one colour: the bare
 * screen with no window, or a window over all of it that shows nothing yet.
 */
export function uniformFrame(xwd) {
  const { pixels, width, height, bytes, bytesPerLine } = xwdLayout(xwd);
  const colour = (at) => xwd.readUIntLE(at, 3);
  const first = colour(pixels);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0, at = pixels + y * bytesPerLine; x < width; x += 1, at += bytes) {
      if (colour(at) !== first) return false;
    }
  }
  return true;
}

/**
 * Takes a picture of the whole screen of `display` every `every` ms (each begun on time however
 * long the last takes, a few at most at once) until `stop` is called, which answers the samples:
 * `{ at, uniform, file }`, the first uniform ones kept as XWD files named from `name`. It runs on a
 * thread of its own, so that the test's own waits (the reader of the screen) do not hold it up.
 */
export function sampleScreen(display, name, every = 100) {
  const sampler = new Worker(new URL(import.meta.url), { workerData: { display, name, every } });
  const ended = new Promise((done, fail) => {
    sampler.once('message', done);
    sampler.once('error', fail);
  });
  return () => {
    sampler.postMessage('stop');
    return ended;
  };
}

function sampleOnThisThread({ display, name, every }) {
  const samples = [];
  const running = new Set();
  let kept = 0;
  const take = () => {
    if (running.size >= 8) return;
    const grab = new Promise((done) => {
      let at;
      let tries = 0;
      const dump = () => {
        at = Date.now();
        tries += 1;
        execFile('xwd', ['-root', '-silent', '-display', display], { encoding: 'buffer', maxBuffer: 64 << 20 }, pictured);
      };
      const pictured = (error, xwd) => {
        if (error && closedWhileDumped(error) && tries < 5) return dump();
        let sample;
        try {
          if (error) throw error;
          sample = { at, uniform: uniformFrame(xwd) };
          if (sample.uniform && kept < 5) {
            sample.file = `${name}-${(kept += 1)}.xwd`;
            writeFileSync(sample.file, xwd);
          }
        } catch (e) {
          sample = { at, error: e.message };
        }
        samples.push(sample);
        running.delete(grab);
        done();
      };
      dump();
    });
    running.add(grab);
  };
  const timer = setInterval(take, every);
  take();
  parentPort.once('message', async () => {
    clearInterval(timer);
    await Promise.all(running);
    parentPort.postMessage(samples.sort((a, b) => a.at - b.at));
  });
}

if (!isMainThread && workerData?.display) sampleOnThisThread(workerData);
