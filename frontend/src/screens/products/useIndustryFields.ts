import { productFieldVisible } from '../../app/fieldVisibility';
import { useStatus } from '../../app/StatusContext';

/** Whether the industry section has anything to show for a stock item in this shop. */
export function useIndustryFields() {
  const status = useStatus();
  const field = (name: string) => status !== null && productFieldVisible(status, name);
  const mod = (name: string) => status !== null && (status.modules as readonly string[]).includes(name);
  const shown = {
    oilGrade: field('oil_grade'),
    rackLocation: field('rack_location'),
    reminder: field('reminder'),
    commission: field('commission'),
    serials: mod('serials'),
    batches: mod('batches_expiry'),
  };
  return { shown, any: Object.values(shown).some(Boolean) || field('warranty'), industry: status?.industry ?? '' };
}
