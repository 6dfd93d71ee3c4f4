import { UserRound } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { UserPublic } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';

export interface UserTilesProps {
  users: readonly UserPublic[];
  onSelect: (user: UserPublic) => void;
}

/** One large tile per active user, in the order of the sign-in list; the first has the focus. */
export function UserTiles({ users, onSelect }: UserTilesProps) {
  const { t } = useTranslation();
  return (
    <>
      <CardHeader>
        <CardTitle>{t('login.chooseUser')}</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-3 sm:grid-cols-2">
        {users.map((user, index) => (
          <Button
            key={user.id}
            variant="outline"
            autoFocus={index === 0}
            onClick={() => onSelect(user)}
            className="h-auto justify-start gap-3 whitespace-normal p-4 text-start"
            data-testid="user-tile"
          >
            <UserRound className="h-8 w-8 shrink-0" aria-hidden="true" />
            <span className="flex flex-col">
              <span dir="auto" className="text-lg font-semibold">
                {user.name}
              </span>
              <span className="text-sm text-muted-foreground">{t(`roles.${user.role}`)}</span>
            </span>
          </Button>
        ))}
      </CardContent>
    </>
  );
}
