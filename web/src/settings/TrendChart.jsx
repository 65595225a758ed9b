// One trend chart of the performance monitor: a 2-pixel line through the samples, 60 pixels high
// and as wide as its card.
import { chartPoints } from './statistics.js';

export default function TrendChart({ title, caption, values }) {
  const points = chartPoints(values)
    .map(([x, y]) => `${x},${y}`)
    .join(' ');
  return (
    <div className="trend-chart">
      <div className="trend-title">{title}</div>
      <svg
        viewBox="0 0 200 60"
        preserveAspectRatio="none"
        width="100%"
        height="60"
        role="img"
        aria-label={title}
      >
        <polyline
          points={points}
          fill="none"
          stroke="currentColor"
          strokeWidth="2"
          vectorEffect="non-scaling-stroke"
        />
      </svg>
      <div className="trend-caption">{caption}</div>
    </div>
  );
}
