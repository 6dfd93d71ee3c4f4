import { Lock } from 'lucide-react';
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, Outlet, useLocation } from 'react-router-dom';

import { useTerm } from '../app/useTerm';
import type { AppStatus, UserPublic } from '../bridge/bindings.gen';
import { ClockBanner } from '../screens/shared/ClockBanner';
import { AppLogo } from '../ui/AppLogo';
import { Button } from '../ui/Button';
import { classNames } from '../ui/classNames';
import { ChangeSecretDialog } from './ChangeSecretDialog';
import { isNavItemActive, visibleNavItems } from './navItems';
import { UserMenu } from './UserMenu';

export interface AppLayoutProps {
  status: AppStatus;
  user: UserPublic;
  onLock: () => void;
  textSize: number;
  onTextSize: (pct: number) => void;
}

/** The frame of every signed-in screen: clock warning, header, navigation and the screen area. */
export function AppLayout({ status, user, onLock, textSize, onTextSize }: AppLayoutProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const { pathname } = useLocation();
  const [changingSecret, setChangingSecret] = useState(false);

  const lock = useRef(onLock);
  useEffect(() => {
    lock.current = onLock;
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === 'l') {
        e.preventDefault();
        lock.current();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const items = visibleNavItems(status, user);
  const main = useRef<HTMLElement>(null);
  // The first Tab stop of every screen: past the header's and the menu row's stops to the screen's
  // own. A link to an anchor would change the route, so it moves the focus itself.
  const skipToContent = (e: MouseEvent) => {
    e.preventDefault();
    main.current?.focus();
  };

  return (
    <div className="flex h-screen flex-col">
      <a
        href="#"
        onClick={skipToContent}
        className="sr-only rounded-md bg-background px-3 py-2 text-foreground focus:not-sr-only focus:absolute focus:start-2 focus:top-2 focus:z-50 focus:ring-2 focus:ring-ring"
      >
        {t('nav.skipToContent')}
      </a>
      <ClockBanner clock={status.clock} users={status.users} />
      <header className="flex items-center justify-between gap-4 bg-primary px-4 py-2 text-primary-foreground">
        <div className="flex min-w-0 items-center gap-3">
          <AppLogo inverse className="h-8 w-8" />
          <div className="min-w-0 leading-tight">
            <p className="truncate font-semibold">
              <span dir="auto" data-testid="shop-name">
                {status.shopName}
              </span>
              {status.branchName && (
                <span dir="auto" className="font-normal opacity-90">
                  {' · '}
                  {status.branchName}
                </span>
              )}
            </p>
            <p className="truncate text-sm opacity-75">{status.industry ? t(`industries.${status.industry}.name`) : t('app.shortName')}</p>
          </div>
        </div>
        <div className="flex items-center gap-2">
          <UserMenu user={user} textSize={textSize} onTextSize={onTextSize} onChangeSecret={() => setChangingSecret(true)} onLock={onLock} />
          <Button variant="ghost" title={t('nav.lockHint')} onClick={onLock} className="text-primary-foreground hover:bg-white/10">
            <Lock className="h-4 w-4" aria-hidden="true" />
            {t('common.signOut')}
          </Button>
        </div>
      </header>
      <nav className="flex shrink-0 flex-wrap gap-1 bg-primary px-2 pb-2" data-testid="main-nav">
        {items.map((item) => {
          const active = isNavItemActive(item, pathname);
          const Icon = item.icon;
          return (
            <Link
              key={item.path}
              to={item.path}
              aria-current={active ? 'page' : undefined}
              className={classNames(
                'flex shrink-0 items-center gap-2 whitespace-nowrap rounded-md px-3 py-1.5 text-base font-medium',
                active ? 'bg-white text-primary' : 'text-primary-foreground/90 hover:bg-white/10',
              )}
            >
              <Icon className="h-4 w-4" aria-hidden="true" />
              {'key' in item.label ? t(item.label.key) : term(item.label.term)}
            </Link>
          );
        })}
      </nav>
      <main ref={main} tabIndex={-1} className="flex-1 overflow-auto bg-muted focus:outline-none">
        <Outlet />
      </main>
      {changingSecret && <ChangeSecretDialog authKind={user.authKind} onClose={() => setChangingSecret(false)} />}
    </div>
  );
}
