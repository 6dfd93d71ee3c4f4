import { Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { Button } from '../../ui/Button';

export interface AddOrSaveButtonsProps {
  /** True while the form holds a row taken for editing; false while it adds a new one. */
  editing: boolean;
  addLabel: string;
  disabled: boolean;
  /** Drops the edit and leaves the form empty for a new row. */
  onCancel: () => void;
}

/** The end of a one-line reference form that both adds a row and edits one picked from the table. */
export function AddOrSaveButtons({ editing, addLabel, disabled, onCancel }: AddOrSaveButtonsProps) {
  const { t } = useTranslation();
  return (
    <>
      <Button type="submit" disabled={disabled}>
        {!editing && <Plus className="h-4 w-4" aria-hidden="true" />}
        {editing ? t('common.save') : addLabel}
      </Button>
      {editing && (
        <Button variant="ghost" onClick={onCancel}>
          {t('common.cancel')}
        </Button>
      )}
    </>
  );
}
