import type { Permissions } from '../bridge/bindings.gen';
import { useStatus } from './StatusContext';

type PermissionFlag = Exclude<keyof Permissions, 'maxDiscountKind' | 'maxDiscountValue'>;

/** True when the signed-in user holds the flag (the status record gives admins every flag). */
export function usePermission(flag: PermissionFlag): boolean {
  return useStatus()?.permissions?.[flag] === true;
}
