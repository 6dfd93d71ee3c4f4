import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';

import type { ConversionInput, ConversionRow, UnitInput, UnitRow } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';

export interface UnitSave {
  id: number | null;
  input: UnitInput;
}

export interface ConversionSave {
  id: number | null;
  input: ConversionInput;
}

/**
 * The units and fixed conversions with their changes. Each change answers the refreshed list,
 * which goes straight into the cache; what depends on units is fetched again.
 */
export function useUnitLists() {
  const queryClient = useQueryClient();
  const units = useQuery(queries.units());
  const conversions = useQuery(queries.unitConversions());

  const unitsChanged = (rows: UnitRow[]) => {
    queryClient.setQueryData(queryKeys.units, rows);
  };
  const conversionsChanged = (rows: ConversionRow[]) => {
    queryClient.setQueryData(queryKeys.unitConversions, rows);
  };

  const saveUnit = useMutation({ mutationFn: (s: UnitSave) => api.saveUnit(s.id, s.input), onSuccess: unitsChanged });
  const flipUnit = useMutation({
    mutationFn: (u: UnitRow) => api.saveUnit(u.id, { code: u.code, name: u.name, isFractional: u.isFractional, isActive: !u.isActive }),
    onSuccess: unitsChanged,
  });
  const saveConversion = useMutation({ mutationFn: (s: ConversionSave) => api.saveUnitConversion(s.id, s.input), onSuccess: conversionsChanged });
  const deleteConversion = async (id: number, reason: string) => conversionsChanged(await api.deleteUnitConversion(id, reason));

  /** The first failure among the changes and the two lists. */
  const failure =
    saveUnit.error ??
    flipUnit.error ??
    (units.isError ? units.error : null) ??
    (conversions.isError ? conversions.error : null) ??
    saveConversion.error;

  return { units, conversions, saveUnit, flipUnit, saveConversion, deleteConversion, failure };
}

export type UnitLists = ReturnType<typeof useUnitLists>;
