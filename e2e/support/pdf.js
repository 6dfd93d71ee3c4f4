// Reads a printed PDF as poppler sees it: its first page's size in points (rounded), its page
// count and its text in reading layout.
import { execFileSync } from 'node:child_process';

export function readPdf(file) {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const size = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/).slice(1).map((n) => Math.round(Number(n)));
  const pages = Number(info.match(/^Pages:\s+(\d+)$/m)[1]);
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  return { size, pages, text };
}
