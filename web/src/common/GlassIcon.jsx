// The icon tile shared by the frame and the views: a frosted gradient square chosen by gradient name.

// Tried in order; the first word found wins, so "from-indigo-400" falls to the default.
const GRADIENTS = [
  ['from-blue-400', '#60a5fa', '#6366f1'],
  ['from-amber-400', '#fbbf24', '#f59e0b'],
  ['from-purple-400', '#c084fc', '#db2777'],
  ['from-indigo-500', '#6366f1', '#9333ea'],
  ['from-violet-400', '#a78bfa', '#7c3aed'],
  ['from-green-400', '#4ade80', '#22c55e'],
  ['from-orange-400', '#fb923c', '#ef4444'],
  ['from-slate-400', '#94a3b8', '#475569'],
  ['from-yellow-400', '#facc15', '#f59e0b'],
  ['from-gray-400', '#9ca3af', '#4b5563'],
  ['from-emerald-400', '#34d399', '#059669'],
];
const DEFAULT_COLORS = ['#646cff', '#a855f7'];

export function gradientColors(name = '') {
  const row = GRADIENTS.find(([word]) => String(name).includes(word));
  return row ? [row[1], row[2]] : DEFAULT_COLORS;
}

export default function GlassIcon({ icon: Icon, gradient = '', size = 40, className = '' }) {
  const [from, to] = gradientColors(gradient);
  const fill = `linear-gradient(135deg, ${from}, ${to})`;
  return (
    <span
      className={`glass-icon ${className}`.trim()}
      data-gradient={`${from} ${to}`}
      style={{ width: size, height: size }}
    >
      <span className="glass-icon-glow" style={{ background: fill }} aria-hidden="true" />
      <span className="glass-icon-tile" style={{ background: fill }}>
        <span className="glass-icon-frost" aria-hidden="true" />
        <span className="glass-icon-shine" aria-hidden="true" />
        {Icon ? <Icon size={size * 0.8} strokeWidth={2} color="#ffffff" /> : null}
      </span>
    </span>
  );
}
