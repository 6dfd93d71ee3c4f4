import type { ReactNode } from 'react';

// A run holding a digit (a date, a time, an amount, a count) or a date pattern ("DD-MM-YYYY"):
// browsers break a line after a hyphen or a slash, which tore "17-12-2026" in two.
const wholeRun = /(\S*\d\S*|\S*[DMY]{2,}[-./][DMY]{2,}\S*)/;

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
