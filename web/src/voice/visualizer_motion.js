// The voice visualizer's motion as pure functions of time and the previous frame, so the animation
// loop only draws.
export const SIZE = 300;
export const CENTRE = SIZE / 2;
export const RADIUS = 0.34 * SIZE;
export const TILT = 0.35;
export const SLOSH_LIMIT = 0.7;

const SPIN_STEP = { input: 0.012, output: 0.008 };

export function initialMotion() {
  return { spin: 0, x: 0, y: 0, vx: 0, vy: 0 };
}

export function sloshTarget(mode, t) {
  return mode === 'input'
    ? { x: Math.sin(0.8 * t) * 0.3, y: Math.cos(0.6 * t) * 0.2 }
    : { x: Math.sin(0.5 * t) * 0.2, y: Math.cos(0.7 * t) * 0.25 };
}

function clamp(value, limit) {
  return Math.min(limit, Math.max(-limit, value));
}

function follow(current, velocity, target) {
  const v = velocity * 0.75 + (target - current) * 0.08;
  return { value: clamp(current + v, SLOSH_LIMIT), velocity: v };
}

// One display frame: the spin grows by the mode's step and the liquid follows its target.
export function stepMotion(motion, mode, t) {
  const target = sloshTarget(mode, t);
  const x = follow(motion.x, motion.vx, target.x);
  const y = follow(motion.y, motion.vy, target.y);
  return {
    spin: motion.spin + (SPIN_STEP[mode] ?? SPIN_STEP.output),
    x: x.value,
    vx: x.velocity,
    y: y.value,
    vy: y.velocity,
  };
}

// The liquid fills 72 % of the sphere's height: its level line lies 0.44 R above the centre.
export function levelY() {
  return CENTRE - 0.44 * RADIUS;
}

export function surfaceY(px, sx, sy) {
  return levelY() + (px - CENTRE) * sx * 0.65 + sy * RADIUS * 0.5;
}

// A point of the sphere turned about the vertical axis by yaw, then about the horizontal axis by
// pitch, and projected onto the canvas; z grows away from the viewer.
export function projectPoint([x, y, z], yaw, pitch) {
  const x1 = x * Math.cos(yaw) + z * Math.sin(yaw);
  const z1 = -x * Math.sin(yaw) + z * Math.cos(yaw);
  const y2 = y * Math.cos(pitch) - z1 * Math.sin(pitch);
  const z2 = y * Math.sin(pitch) + z1 * Math.cos(pitch);
  const f = 700 / (700 + z2 * 0.35);
  return { x: CENTRE + x1 * f, y: CENTRE + y2 * f, z: z2 };
}

// The polar angles of the 32 rings of latitude and the azimuths of the 40 meridians.
export const LATITUDES = Array.from({ length: 32 }, (_, k) => ((k + 1) / 33) * Math.PI);
export const MERIDIANS = Array.from({ length: 40 }, (_, k) => (k / 40) * 2 * Math.PI);
export const SEGMENTS = 140;

export function spherePoint(polar, azimuth, r = RADIUS) {
  return [
    r * Math.sin(polar) * Math.cos(azimuth),
    -r * Math.cos(polar),
    r * Math.sin(polar) * Math.sin(azimuth),
  ];
}

// Nearer segments (small z) are brighter, more opaque and wider.
export function depthStyle(z) {
  const near = Math.min(1, Math.max(0, (RADIUS - z) / (2 * RADIUS)));
  return { alpha: 0.12 + 0.78 * near, width: 0.35 + 1.85 * near, light: near };
}
