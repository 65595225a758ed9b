// Draws one frame of the voice visualizer: the dark backdrop, the sloshing liquid inside the sphere,
// the turning wire globe and its glows.
import {
  CENTRE,
  LATITUDES,
  MERIDIANS,
  RADIUS,
  SEGMENTS,
  SIZE,
  TILT,
  depthStyle,
  levelY,
  projectPoint,
  spherePoint,
  surfaceY,
} from './visualizer_motion.js';

const DEPTH_BUCKETS = 8;

function clampSlosh(value) {
  return Math.min(0.65, Math.max(-0.65, value));
}

function drawLiquid(ctx, t, sx, sy) {
  const left = CENTRE - RADIUS;
  const width = 2 * RADIUS;
  ctx.save();
  ctx.beginPath();
  ctx.arc(CENTRE, CENTRE, RADIUS - 1, 0, Math.PI * 2);
  ctx.clip();

  ctx.beginPath();
  for (let i = 0; i <= 180; i += 1) {
    const px = left + (width * i) / 180;
    const py = surfaceY(px, sx, sy);
    if (i === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.arc(CENTRE, CENTRE, RADIUS, 0, Math.PI, false);
  ctx.closePath();
  const top = Math.min(surfaceY(left, sx, sy), surfaceY(left + width, sx, sy));
  const fill = ctx.createLinearGradient(0, top, 0, CENTRE + RADIUS);
  fill.addColorStop(0, 'rgba(20, 100, 180, 0.82)');
  fill.addColorStop(0.3, 'rgba(10, 60, 140, 0.90)');
  fill.addColorStop(1, 'rgba(4, 20, 70, 0.98)');
  ctx.fillStyle = fill;
  ctx.fill();
  ctx.save();
  ctx.clip();

  // Soft light spots drifting with time.
  for (let i = 0; i < 14; i += 1) {
    const angle = t * (0.2 + (i % 5) * 0.05) + i * 2.1;
    const x = CENTRE + Math.cos(angle) * RADIUS * (0.2 + ((i * 37) % 60) / 100);
    const y = levelY() + RADIUS * (0.3 + ((i * 53) % 100) / 100) + Math.sin(angle * 1.3) * 8;
    const r = 10 + (i % 4) * 6;
    const spot = ctx.createRadialGradient(x, y, 0, x, y, r);
    spot.addColorStop(0, 'rgba(120, 190, 255, 0.18)');
    spot.addColorStop(1, 'rgba(120, 190, 255, 0)');
    ctx.fillStyle = spot;
    ctx.fillRect(x - r, y - r, 2 * r, 2 * r);
  }

  // Thin ripples along the surface, stronger as the liquid moves more.
  const strength = Math.min(1, Math.hypot(sx, sy) * 2);
  for (let k = 1; k <= 5; k += 1) {
    ctx.beginPath();
    for (let i = 0; i <= 120; i += 1) {
      const px = left + (width * i) / 120;
      const wave = Math.sin(px * 0.08 + t * (1.5 + k * 0.3) + k) * (1 + 4 * strength);
      const py = surfaceY(px, sx, sy) + k * 7 + wave;
      if (i === 0) ctx.moveTo(px, py);
      else ctx.lineTo(px, py);
    }
    ctx.strokeStyle = `rgba(140, 200, 255, ${0.16 - k * 0.02})`;
    ctx.lineWidth = 0.8;
    ctx.stroke();
  }

  // The bright surface line, brightest in the middle.
  const line = ctx.createLinearGradient(left, 0, left + width, 0);
  line.addColorStop(0, 'rgba(255, 255, 255, 0)');
  line.addColorStop(0.5, 'rgba(255, 255, 255, 0.75)');
  line.addColorStop(1, 'rgba(255, 255, 255, 0)');
  ctx.restore();
  ctx.beginPath();
  for (let i = 0; i <= 200; i += 1) {
    const px = left + (width * i) / 200;
    const py = surfaceY(px, sx, sy);
    if (i === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.strokeStyle = line;
  ctx.lineWidth = 1.8;
  ctx.stroke();

  // A faint glow band just under the level line.
  const bandTop = levelY() + sy * RADIUS * 0.5;
  const band = ctx.createLinearGradient(0, bandTop, 0, bandTop + 0.35 * RADIUS);
  band.addColorStop(0, 'rgba(90, 170, 255, 0.22)');
  band.addColorStop(1, 'rgba(90, 170, 255, 0)');
  ctx.fillStyle = band;
  ctx.fillRect(left, bandTop, width, 0.35 * RADIUS);
  ctx.restore();
}

function emptyBuckets() {
  return Array.from({ length: DEPTH_BUCKETS * 2 }, () => []);
}

// Segments are sorted into a few depth buckets on each side of the liquid line and stroked per
// bucket: a handful of strokes a frame instead of ten thousand.
function drawGlobe(ctx, t, spin, sx, sy) {
  const yaw = spin + 0.18 * t;
  const pitch = TILT + 0.07 * t;
  const buckets = emptyBuckets();
  const lineAt = (px) => levelY() + sy * RADIUS * 0.55 + (px - CENTRE) * sx * 0.6;
  const trace = (pointAt) => {
    let previous = projectPoint(pointAt(0), yaw, pitch);
    for (let s = 1; s <= SEGMENTS; s += 1) {
      const next = projectPoint(pointAt(s / SEGMENTS), yaw, pitch);
      const midX = (previous.x + next.x) / 2;
      const midY = (previous.y + next.y) / 2;
      const below = midY > lineAt(midX) ? 1 : 0;
      const depth = depthStyle((previous.z + next.z) / 2);
      const bucket = Math.min(DEPTH_BUCKETS - 1, Math.floor(depth.light * DEPTH_BUCKETS));
      buckets[below * DEPTH_BUCKETS + bucket].push(previous.x, previous.y, next.x, next.y);
      previous = next;
    }
  };
  for (const polar of LATITUDES) trace((u) => spherePoint(polar, u * 2 * Math.PI));
  for (const azimuth of MERIDIANS) trace((u) => spherePoint(u * Math.PI, azimuth));

  buckets.forEach((coords, index) => {
    if (coords.length === 0) return;
    const below = index >= DEPTH_BUCKETS;
    const light = ((index % DEPTH_BUCKETS) + 0.5) / DEPTH_BUCKETS;
    const alpha = 0.12 + 0.78 * light;
    ctx.beginPath();
    for (let i = 0; i < coords.length; i += 4) {
      ctx.moveTo(coords[i], coords[i + 1]);
      ctx.lineTo(coords[i + 2], coords[i + 3]);
    }
    ctx.strokeStyle = below
      ? `rgba(${70 + 90 * light}, ${150 + 80 * light}, 255, ${alpha})`
      : `rgba(${190 + 50 * light}, ${160 + 60 * light}, 255, ${alpha})`;
    ctx.lineWidth = 0.35 + 1.85 * light;
    ctx.stroke();
  });
}

function radial(ctx, x, y, r0, r1, stops) {
  const g = ctx.createRadialGradient(x, y, r0, x, y, r1);
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, SIZE, SIZE);
}

function drawGlows(ctx, sy) {
  radial(ctx, CENTRE, CENTRE, RADIUS * 0.92, RADIUS * 1.04, [
    [0, 'rgba(200, 170, 255, 0)'],
    [0.7, 'rgba(200, 170, 255, 0.25)'],
    [1, 'rgba(200, 170, 255, 0)'],
  ]);
  const level = levelY() + sy * RADIUS * 0.5;
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, level, SIZE, SIZE - level);
  ctx.clip();
  radial(ctx, CENTRE, CENTRE, RADIUS * 0.9, RADIUS * 1.03, [
    [0, 'rgba(60, 150, 255, 0)'],
    [0.7, 'rgba(60, 150, 255, 0.3)'],
    [1, 'rgba(60, 150, 255, 0)'],
  ]);
  ctx.restore();
  const hx = CENTRE - 0.28 * RADIUS;
  const hy = CENTRE - 0.32 * RADIUS;
  radial(ctx, hx, hy, 0, 0.42 * RADIUS, [
    [0, 'rgba(255, 255, 255, 0.22)'],
    [1, 'rgba(255, 255, 255, 0)'],
  ]);
  radial(ctx, CENTRE, CENTRE, RADIUS * 0.6, RADIUS, [
    [0, 'rgba(3, 4, 14, 0)'],
    [1, 'rgba(3, 4, 14, 0.45)'],
  ]);
  radial(ctx, CENTRE, CENTRE + 1.05 * RADIUS, 0, RADIUS * 0.7, [
    [0, 'rgba(60, 140, 255, 0.3)'],
    [1, 'rgba(60, 140, 255, 0)'],
  ]);
}

export function drawScene(ctx, t, motion) {
  const sx = clampSlosh(motion.x);
  const sy = clampSlosh(motion.y);
  ctx.fillStyle = '#03040e';
  ctx.fillRect(0, 0, SIZE, SIZE);
  drawLiquid(ctx, t, sx, sy);
  drawGlobe(ctx, t, motion.spin, sx, sy);
  drawGlows(ctx, sy);
}
