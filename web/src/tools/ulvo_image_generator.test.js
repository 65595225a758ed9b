import { describe, expect, it } from 'vitest';
import {
  generateAdvancedImage,
  generateCube,
  generateLandscape,
  generatePattern,
  generatePortrait,
  promptHash,
} from './ulvo_image_generator.js';

function parse(svg) {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  expect(doc.querySelector('parsererror')).toBeNull();
  return doc.documentElement;
}

describe('prompt hash', () => {
  it.each([
    ['', 0],
    ['abc', 96354],
    ['a', 97],
    // Wraps around 32 bits on the way; the absolute value of the signed result.
    [
      'hello world, this wraps',
      Math.abs(
        [...'hello world, this wraps'].reduce(
          (h, ch) => (Math.imul(h, 31) + ch.charCodeAt(0)) | 0,
          0,
        ),
      ),
    ],
    ['한글', Math.abs((Math.imul(0xd55c, 31) + 0xae00) | 0)],
  ])('of %j is %i', (prompt, hash) => {
    expect(promptHash(prompt)).toBe(hash);
  });

  it('of a prompt that wraps to the lowest 32-bit value is 2147483648', () => {
    // 2325·31⁴ + 9·31³ + 30·31² + 12·31 + 2 = 2³¹, which wraps to −2³¹ at the last step.
    expect(promptHash(String.fromCharCode(2325, 9, 30, 12, 2))).toBe(2147483648);
  });
});

describe('picture rules', () => {
  it.each([
    ['A 3D landscape', '풍경', '2d', '자연스러운 산과 물이 있는 풍경'],
    ['my face in 3d', '초상화', '2d', '손그린 느낌의 초상화'],
    ['PORTRAIT of a cat', '초상화', '2d', '손그린 느낌의 초상화'],
    ['a shiny Cube', '3D 큐브', '3d', '현실적인 3D 렌더링 큐브'],
    ['pyramid at dusk', '3D 피라미드', '3d', '입체적인 3D 피라미드'],
    ['mandala', '만다라', '2d', '대칭적인 만다라 패턴'],
    ['tile floor', '타일 패턴', '2d', '규칙적인 타일 패턴'],
    ['fractal fern', '프랙탈', '2d', '수학적 프랙탈 패턴'],
    ['고양이', '풍경', '2d', '기본 풍경 생성'],
  ])('%j gives %s', async (prompt, style, category, description) => {
    const picture = await generateAdvancedImage(prompt);
    expect(picture).toMatchObject({
      prompt,
      style,
      category,
      description,
      width: 512,
      height: 512,
    });
    const root = parse(picture.svg);
    expect([root.getAttribute('width'), root.getAttribute('height'), root.namespaceURI]).toEqual([
      '512',
      '512',
      'http://www.w3.org/2000/svg',
    ]);
  });

  it('never puts prompt text into the picture', async () => {
    const prompt = '<script>alert(1)</script> landscape';
    const picture = await generateAdvancedImage(prompt);
    expect(picture.svg).not.toContain('script');
  });

  it('the landscape is seeded with the hash of the unchanged prompt', async () => {
    expect((await generateAdvancedImage('Hills')).svg).toBe(generateLandscape(promptHash('Hills')));
  });
});

describe('drawings', () => {
  it('the landscape with seed 0 has a flat ground at 234, a 170-high sky and water from 410', () => {
    const root = parse(generateLandscape(0));
    const [sky, water] = root.querySelectorAll('rect');
    expect(sky.getAttribute('height')).toBe('170');
    const points = root.querySelector('polygon').getAttribute('points').split(' ');
    expect(points).toHaveLength(54);
    expect(points.slice(0, 52).every((p, i) => p === `${i * 10},234`)).toBe(true);
    expect(points.slice(52)).toEqual(['512,512', '0,512']);
    expect([water.getAttribute('y'), water.getAttribute('height')]).toEqual(['410', '102']);
  });

  it('landscape ground heights stay between 170 and 298', () => {
    const heights = parse(generateLandscape(96354))
      .querySelector('polygon')
      .getAttribute('points')
      .split(' ')
      .slice(0, 52)
      .map((p) => Number(p.split(',')[1]));
    expect(Math.min(...heights)).toBeGreaterThanOrEqual(170);
    expect(Math.max(...heights)).toBeLessThanOrEqual(298);
  });

  it.each([
    ['mandala', 'circle', 90],
    ['tessellation', 'rect', 36],
    ['fractal', 'rect', 676],
  ])('the %s pattern has %s x %i', (kind, tag, count) => {
    expect(parse(generatePattern(kind)).querySelectorAll(tag)).toHaveLength(count);
  });

  it('tessellation colours follow the diagonal and the last row starts at 510', () => {
    const rects = [...parse(generatePattern('tessellation')).querySelectorAll('rect')];
    expect(rects[1].getAttribute('fill')).toBe('rgb(100,200,255)');
    expect(rects[7].getAttribute('fill')).toBe('rgb(100,255,100)');
    expect(rects.at(-1).getAttribute('x')).toBe('510');
  });

  it('fractal colours depend on x only', () => {
    const rects = [...parse(generatePattern('fractal')).querySelectorAll('rect')];
    const v = Math.floor(Math.sin(20 / 50) * 127 + 128);
    expect(rects[1].getAttribute('fill')).toBe(`rgb(${v},${255 - v},${v})`);
    expect(rects[27].getAttribute('fill')).toBe(rects[1].getAttribute('fill'));
  });

  it('the cube writes its thirds in the shortest exact form', () => {
    const svg = generateCube();
    expect(svg).toContain(`${256 + 170.66666666666666},`);
    expect(svg).toContain('<!-- 큐브 앞면 -->');
    expect(parse(svg).querySelectorAll('polygon')).toHaveLength(3);
  });

  it('the portrait has its parts in order with their comments', () => {
    const svg = generatePortrait();
    const order = ['얼굴', '눈', '코', '입', '머리카락'].map((c) => svg.indexOf(`<!-- ${c} -->`));
    expect(order.every((at, i) => at > 0 && (i === 0 || at > order[i - 1]))).toBe(true);
    const root = parse(svg);
    expect(root.querySelectorAll('circle')).toHaveLength(7);
    expect(root.querySelector('circle').getAttribute('r')).toBe('102');
  });
});
