import { ChevronDown, KeyRound, Lock, Minus, Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { UserPublic } from '../bridge/bindings.gen';
import { classNames } from '../ui/classNames';
import { initials } from './userDisplay';

export interface UserMenuProps {
  user: UserPublic;
  textSize: number;
  onTextSize: (pct: number) => void;
  onChangeSecret: () => void;
  onLock: () => void;
}

const itemClass =
  'flex w-full items-center gap-3 rounded-md px-3 py-2 text-start text-base hover:bg-accent focus-visible:bg-accent focus-visible:outline-none';

/**
 * The account menu of the header: text size, change of one's own secret, and lock. Its button is
 * named by the words it shows, the user's name and role (the initials are decoration), with no label
 * of its own that could drift from what a sighted user reads on it.
 */
export function UserMenu({ user, textSize, onTextSize, onChangeSecret, onLock }: UserMenuProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  // The focus goes back to the menu's button before the choice runs, so a dialog it opens
  // returns the focus there when it closes.
  const choose = (action: () => void) => {
    setOpen(false);
    trigger.current?.focus();
    action();
  };

  return (
    <div ref={box} className="relative">
      <button
        ref={trigger}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex items-center gap-2 rounded-md px-2 py-1 hover:bg-white/10 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-white"
      >
        <span aria-hidden="true" className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-white/20 text-sm font-semibold">
          {initials(user.name)}
        </span>
        <span className="flex flex-col items-start leading-tight">
          <span dir="auto" className="max-w-36 truncate font-medium" data-testid="user-name">
            {user.name}
          </span>{' '}
          <span className="text-sm opacity-80">{t(`roles.${user.role}`)}</span>
        </span>
        <ChevronDown className={classNames('h-4 w-4 transition-transform', open && 'rotate-180')} aria-hidden="true" />
      </button>
      {open && (
        <div role="menu" className="absolute end-0 top-full z-40 mt-2 w-60 rounded-lg border bg-background p-1 text-foreground shadow-lg">
          <div className="flex items-center justify-between gap-2 px-3 py-2">
            <span className="text-sm font-medium">{t('nav.textSize')}</span>
            <span className="flex items-center gap-1">
              <button
                type="button"
                aria-label={`${t('nav.textSize')} \u2212`}
                onClick={() => onTextSize(textSize - 10)}
                className="rounded-md border p-1 hover:bg-accent"
              >
                <Minus className="h-4 w-4" aria-hidden="true" />
              </button>
              <span className="tabular w-12 text-center text-sm" data-testid="text-size">
                {textSize}%
              </span>
              <button
                type="button"
                aria-label={`${t('nav.textSize')} +`}
                onClick={() => onTextSize(textSize + 10)}
                className="rounded-md border p-1 hover:bg-accent"
              >
                <Plus className="h-4 w-4" aria-hidden="true" />
              </button>
            </span>
          </div>
          <button type="button" role="menuitem" className={itemClass} onClick={() => choose(onChangeSecret)}>
            <KeyRound className="h-4 w-4" aria-hidden="true" />
            {t('nav.changeSecret')}
          </button>
          <button type="button" role="menuitem" className={itemClass} onClick={() => choose(onLock)}>
            <Lock className="h-4 w-4" aria-hidden="true" />
            <span className="flex-1">{t('common.signOut')}</span>
            <span className="text-sm text-muted-foreground">{t('nav.lockKeys')}</span>
          </button>
        </div>
      )}
    </div>
  );
}
