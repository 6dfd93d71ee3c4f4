import { classNames } from './classNames';

export interface AppLogoProps {
  className?: string;
  /** White tile with a primary-coloured receipt, for the coloured header. */
  inverse?: boolean;
}

/** The program's mark: a receipt with a seal on a rounded tile. Its size comes from the caller. */
export function AppLogo({ className, inverse = false }: AppLogoProps) {
  const tile = inverse ? 'fill-white' : 'fill-primary';
  const sheet = inverse ? 'fill-primary' : 'fill-white';
  return (
    <svg viewBox="64 64 896 896" className={classNames('shrink-0', className)} aria-hidden="true">
      <rect x="64" y="64" width="896" height="896" rx="200" className={tile} />
      <path
        d="M300 220 h424 a28 28 0 0 1 28 28 v556 l-70 -44 l-70 44 l-70 -44 l-70 44 l-70 -44 l-70 44 l-70 -44 l-60 44 v-556 a28 28 0 0 1 28 -28 z"
        className={sheet}
      />
      <rect x="360" y="330" width="304" height="40" rx="20" className={tile} />
      <rect x="360" y="420" width="220" height="40" rx="20" opacity="0.55" className={tile} />
      <rect x="360" y="510" width="260" height="40" rx="20" opacity="0.55" className={tile} />
      <circle cx="640" cy="640" r="92" className="fill-highlight" />
      <circle cx="640" cy="640" r="52" fill="none" stroke="white" strokeWidth="22" />
    </svg>
  );
}
