// Status colours of the agent pool's tiles and batch cards, and their translucent forms.
const BATCH_COLOURS = {
  queued: '#f59e0b',
  executing: '#3b82f6',
  completed: '#10b981',
  failed: '#ef4444',
};
const AGENT_COLOURS = {
  idle: '#6b7280',
  working: '#3b82f6',
  completed: '#10b981',
  failed: '#ef4444',
};
const OTHER = '#9ca3af';

export const batchColour = (status) => BATCH_COLOURS[status] ?? OTHER;
export const agentColour = (status) => AGENT_COLOURS[status] ?? OTHER;

// The colour's red, green and blue; anything but six hexadecimal digits gives a light blue.
export function rgbOf(colour) {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(colour));
  if (!match) return [96, 165, 250];
  return match.slice(1).map((h) => parseInt(h, 16));
}

export function translucent(colour, alpha) {
  const [r, g, b] = rgbOf(colour);
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}
