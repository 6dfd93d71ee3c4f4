import { classNames } from '../../ui/classNames';

export interface StatBoxProps {
  label: string;
  value: string;
  strong?: boolean;
}

/** One figure under its small muted label. */
export function StatBox({ label, value, strong = false }: StatBoxProps) {
  return (
    <div className="rounded-lg border bg-card p-4 text-card-foreground">
      <div className="text-sm text-muted-foreground">{label}</div>
      <div className={classNames('mt-1 whitespace-nowrap tabular-nums', strong ? 'text-2xl font-bold' : 'text-xl font-semibold')}>{value}</div>
    </div>
  );
}
