/** Only ASCII digits, at most four: what every PIN field keeps of typed or pasted text. */
export function pinDigits(text: string): string {
  return text.replace(/[^0-9]/g, '').slice(0, 4);
}
