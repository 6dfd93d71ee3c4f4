import type { ReactNode } from 'react';

// A run of digits or of a date pattern joined by a hyphen, slash or dash ("17-12-2026",
// "DD-MM-YYYY", "1/2"): browsers may break a line after those, which tore "17-12-2026" in two.
// Times, amounts and counts hold no such place to break.
const wholeRun = /(\S*[\dDMY][-/\u2013][\dDMY]\S*)/;

function keptWhole(text: string): ReactNode[] {
  return text.split(wholeRun).map((part, i) =>
    i % 2 === 1 ? (
      <span key={i} className="whitespace-nowrap">
        {part}
      </span>
    ) : (
      part
    ),
  );
}

export interface ErrorLineProps {
  id?: string;
  children: ReactNode;
}

/** An error under a box; a date, time or number in it never breaks across two lines. */
export function ErrorLine({ id, children }: ErrorLineProps) {
  return (
    <p id={id} className="text-sm text-destructive">
      {typeof children === 'string' ? keptWhole(children) : children}
    </p>
  );
}
