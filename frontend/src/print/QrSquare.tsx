import { useLayoutEffect, useRef } from 'react';

export interface QrSquareProps {
  /** SVG text of the verification code, as the native side made it. */
  svg: string;
  /** Side of the square in px. */
  size: number;
}

/** The verification QR code, scaled to fill a square of the given size. */
export function QrSquare({ svg, size }: QrSquareProps) {
  const box = useRef<HTMLDivElement>(null);
  // The SVG comes with its own pixel size; its view box lets it fill the square instead.
  useLayoutEffect(() => {
    const drawing = box.current?.querySelector('svg');
    drawing?.setAttribute('width', '100%');
    drawing?.setAttribute('height', '100%');
  }, [svg]);
  return <div ref={box} data-testid="print-qr" style={{ width: size, height: size, lineHeight: 0 }} dangerouslySetInnerHTML={{ __html: svg }} />;
}
