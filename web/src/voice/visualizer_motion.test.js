import { describe, expect, it } from 'vitest';
import {
  CENTRE,
  LATITUDES,
  MERIDIANS,
  RADIUS,
  SLOSH_LIMIT,
  initialMotion,
  levelY,
  projectPoint,
  sloshTarget,
  stepMotion,
  surfaceY,
} from './visualizer_motion.js';

describe('visualizer motion', () => {
  it('the sphere radius and liquid level follow the canvas size', () => {
    expect(RADIUS).toBeCloseTo(102);
    expect(levelY()).toBeCloseTo(150 - 0.44 * 102);
  });

  it.each([
    ['input', 0.012],
    ['output', 0.008],
  ])('spin grows by the step of mode %s', (mode, step) => {
    let m = initialMotion();
    for (let i = 0; i < 10; i += 1) m = stepMotion(m, mode, i / 60);
    expect(m.spin).toBeCloseTo(10 * step, 10);
  });

  it.each([
    ['input', 1, { x: Math.sin(0.8) * 0.3, y: Math.cos(0.6) * 0.2 }],
    ['output', 2, { x: Math.sin(1.0) * 0.2, y: Math.cos(1.4) * 0.25 }],
  ])('slosh target of mode %s at t=%s', (mode, t, expected) => {
    const target = sloshTarget(mode, t);
    expect(target.x).toBeCloseTo(expected.x, 12);
    expect(target.y).toBeCloseTo(expected.y, 12);
  });

  it('slosh follows the target with damped velocity', () => {
    const t = 1;
    const target = sloshTarget('input', t);
    const m = stepMotion(initialMotion(), 'input', t);
    expect(m.vx).toBeCloseTo(target.x * 0.08, 12);
    expect(m.x).toBeCloseTo(target.x * 0.08, 12);
    const m2 = stepMotion(m, 'input', t);
    const v2 = m.vx * 0.75 + (target.x - m.x) * 0.08;
    expect(m2.x).toBeCloseTo(m.x + v2, 12);
  });

  it('slosh is clamped to ±0.7 whatever the velocity', () => {
    const m = stepMotion({ spin: 0, x: 0.69, y: -0.69, vx: 5, vy: -5 }, 'input', 0);
    expect(m.x).toBe(SLOSH_LIMIT);
    expect(m.y).toBe(-SLOSH_LIMIT);
  });

  it('the surface tilts with the slosh around the centre', () => {
    expect(surfaceY(CENTRE, 0.5, 0)).toBeCloseTo(levelY());
    expect(surfaceY(CENTRE + 10, 0.5, 0)).toBeCloseTo(levelY() + 10 * 0.5 * 0.65);
    expect(surfaceY(CENTRE, 0, 0.2)).toBeCloseTo(levelY() + 0.2 * RADIUS * 0.5);
  });

  it('projection keeps the centre and shrinks far points', () => {
    expect(projectPoint([0, 0, 0], 1, 1)).toMatchObject({ x: CENTRE, y: CENTRE });
    const near = projectPoint([50, 0, -100], 0, 0);
    const far = projectPoint([50, 0, 100], 0, 0);
    expect(near.x - CENTRE).toBeGreaterThan(far.x - CENTRE);
    expect(far.x - CENTRE).toBeCloseTo(50 * (700 / (700 + 35)), 10);
  });

  it('the globe has 32 rings strictly between the poles and 40 meridians', () => {
    expect(LATITUDES).toHaveLength(32);
    expect(LATITUDES[0]).toBeCloseTo(Math.PI / 33);
    expect(LATITUDES[31]).toBeCloseTo((32 / 33) * Math.PI);
    expect(MERIDIANS).toHaveLength(40);
    expect(MERIDIANS[1]).toBeCloseTo(Math.PI / 20);
  });
});
