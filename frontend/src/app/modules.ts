// Module switches closed under their requirements. The catalogue (`industry_catalog`) says what
// each module needs; these helpers hold no table of their own, so the page and the native side
// cannot disagree about requirements. They only compute what the switches show: the native side
// applies the same closure when the switches are stored.

export interface ModuleRequirement {
  id: string;
  requires: readonly string[];
}

/** The modules `id` needs; none when the catalogue does not know it. */
export function moduleRequires(catalogue: readonly ModuleRequirement[], id: string): readonly string[] {
  return catalogue.find((m) => m.id === id)?.requires ?? [];
}

/** The given ids first, then every requirement they pull in, in the order found. */
export function withRequirements(ids: readonly string[], catalogue: readonly ModuleRequirement[]): string[] {
  const set = [...new Set(ids)];
  let changed = true;
  while (changed) {
    changed = false;
    for (const id of [...set]) {
      for (const needed of moduleRequires(catalogue, id)) {
        if (!set.includes(needed)) {
          set.push(needed);
          changed = true;
        }
      }
    }
  }
  return set;
}

/**
 * The enabled list after switching `id` on (with its requirements) or off (with every module
 * that can no longer have all it needs). The order of the remaining ids is kept.
 */
export function toggleModule(enabled: readonly string[], id: string, on: boolean, catalogue: readonly ModuleRequirement[]): string[] {
  if (on) return withRequirements(enabled.includes(id) ? enabled : [...enabled, id], catalogue);
  let left = enabled.filter((m) => m !== id);
  for (;;) {
    const orphaned = left.filter((m) => moduleRequires(catalogue, m).some((needed) => !left.includes(needed)));
    if (orphaned.length === 0) return left;
    left = left.filter((m) => !orphaned.includes(m));
  }
}
