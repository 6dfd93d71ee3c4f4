// Reading a picture, where the picture itself is what a test checks: the desktop window drawing
// its page, the printed roll. The reader slips now and then, so its text is compared tolerantly.
import { execFileSync } from 'node:child_process';

/**
 * The words in the picture `file`, line by line. `block` reads it as one block of text, so that a
 * label keeps its value on its line. One thread: on a busy machine the reader's thread pool waits
 * on itself for seconds.
 */
export function readPicture(file, { block = false } = {}) {
  const text = execFileSync('tesseract', [file, 'stdout', ...(block ? ['--psm', '6'] : [])], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, OMP_THREAD_LIMIT: '1' },
  });
  return normaliseReading(text);
}

/**
 * A reading with the reader's usual slips undone: runs of white space as one space, empty lines
 * dropped, a stray space after a hyphen inside a code ("INV- 2612-00002") removed, and the
 * typographic dashes and quotes it sees in plain ones written plainly.
 */
export function normaliseReading(text) {
  return text
    .replace(/[\u2012-\u2015]/g, '-')
    .replace(/[\u2018\u2019]/g, "'")
    .replace(/[\u201c\u201d]/g, '"')
    .split('\n')
    .map((line) => line.replace(/\s+/g, ' ').trim().replace(/(\w)- (?=\w)/g, '$1-'))
    .filter((line) => line !== '')
    .join('\n');
}

// Letters the reader takes for one another in this program's fonts.
const LOOK_ALIKE = [/[0Oo]/, /[1lI|]/, /[ft]/, /[ce]/, /[5S]/, /[8B]/];

/**
 * A pattern for `words` as the reader may render them: look-alike letters stand for each other and
 * any white space for any other. Anchor or flag it as the check needs.
 */
export function readsAs(words, flags = '') {
  const source = [...words]
    .map((ch) => {
      if (/\s/.test(ch)) return '\\s+';
      const alike = LOOK_ALIKE.find((set) => set.test(ch));
      return alike ? alike.source : ch.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    })
    .join('');
  return new RegExp(source, flags);
}
