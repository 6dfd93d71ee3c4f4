import { useTranslation } from 'react-i18next';

import { usePermission } from '../../app/usePermission';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { ConversionsSection } from './ConversionsSection';
import { UnitsSection } from './UnitsSection';
import { useUnitLists } from './useUnitLists';

/** Units of measure and the fixed conversions between them. */
export function UnitsTab() {
  const { t } = useTranslation();
  const canEdit = usePermission('canAddInventory');
  const lists = useUnitLists();
  return (
    <div className="flex max-w-[48rem] flex-col gap-6">
      {lists.failure ? <Alert variant="destructive">{errorText(t, lists.failure)}</Alert> : null}
      <UnitsSection lists={lists} canEdit={canEdit} />
      <ConversionsSection lists={lists} canEdit={canEdit} />
    </div>
  );
}
