import { chartLabel } from './chartLabel';

export interface ChartPoint {
  label: string;
  value: number;
}

export interface BarChartProps {
  points: ChartPoint[];
  format: (value: number) => string;
  label: string;
  height?: number;
}

/** Bars scaled to the largest value; negative values draw no bar. */
export function BarChart({ points, format, label, height = 140 }: BarChartProps) {
  const largest = Math.max(1, ...points.map((p) => p.value));
  const slot = 100 / Math.max(points.length, 1);
  const total = points.reduce((sum, p) => sum + p.value, 0);
  return (
    <div>
      <svg
        role="img"
        aria-label={`${label}: ${format(total)}`}
        data-testid="bar-chart"
        viewBox={`0 0 100 ${height}`}
        preserveAspectRatio="none"
        className="h-36 w-full"
      >
        {points.map((p, i) => {
          const d = (Math.max(p.value, 0) / largest) * (height - 4);
          if (d <= 0) return null;
          return (
            <rect key={i} x={i * slot + 0.15 * slot} y={height - d} width={0.7 * slot} height={d} rx={0.6} className="fill-primary">
              <title>{`${chartLabel(p.label)}: ${format(p.value)}`}</title>
            </rect>
          );
        })}
      </svg>
      <div className="flex justify-between text-xs text-muted-foreground">
        <span>{chartLabel(points[0]?.label)}</span>
        <span>{chartLabel(points[points.length - 1]?.label)}</span>
      </div>
    </div>
  );
}
