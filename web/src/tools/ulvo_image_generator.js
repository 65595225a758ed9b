// The picture module: procedural SVG pictures drawn from a prompt, entirely inside the page. It is a
// separate file of the build, loaded the first time a picture is needed.
export const SIZE = 512;

const PALETTE = ['rgb(255,100,100)', 'rgb(100,200,255)', 'rgb(100,255,100)', 'rgb(255,255,100)'];

// h = h * 31 + c over the UTF-16 code units, wrapped to a signed 32-bit integer at every step.
export function promptHash(prompt) {
  let h = 0;
  for (let i = 0; i < prompt.length; i += 1) {
    h = (Math.imul(h, 31) + prompt.charCodeAt(i)) | 0;
  }
  return Math.abs(h);
}

function svgDocument(body, defs = '') {
  return `<svg width="${SIZE}" height="${SIZE}" xmlns="http://www.w3.org/2000/svg">${defs}${body}</svg>`;
}

export function generateLandscape(seed, S = SIZE) {
  const H = Math.floor(S / 3);
  const points = [];
  for (let x = 0; x < S; x += 10) {
    points.push(`${x},${H + Math.floor((S / 4) * (Math.sin((x * seed) / 100) * 0.5 + 0.5))}`);
  }
  points.push(`${S},${S}`, `0,${S}`);
  const water = Math.floor(S * 0.2);
  return svgDocument(
    `<rect x="0" y="0" width="${S}" height="${H}" fill="rgb(135,206,235)"/>` +
      `<polygon points="${points.join(' ')}" fill="rgb(34,139,34)" stroke="rgb(0,100,0)" stroke-width="2"/>` +
      `<rect x="0" y="${S - water}" width="${S}" height="${water}" fill="rgb(65,105,225)"/>`,
  );
}

export function generatePortrait(S = SIZE) {
  const c = Math.floor(S / 2);
  const r = Math.floor(S / 5);
  const defs =
    '<defs><radialGradient id="skinGrad" cx="50%" cy="40%">' +
    '<stop offset="0%" stop-color="rgb(255,200,150)" stop-opacity="1"/>' +
    '<stop offset="100%" stop-color="rgb(200,150,100)" stop-opacity="1"/>' +
    '</radialGradient></defs>';
  const eye = (x) => {
    const y = c - Math.floor(r / 3);
    return (
      `<circle cx="${x}" cy="${y}" r="${Math.floor(r / 5)}" fill="white"/>` +
      `<circle cx="${x}" cy="${y}" r="${Math.floor(r / 8)}" fill="rgb(50,50,150)"/>` +
      `<circle cx="${x}" cy="${y}" r="${Math.floor(r / 12)}" fill="black"/>`
    );
  };
  const third = Math.floor(r / 3);
  return svgDocument(
    `<!-- 얼굴 --><circle cx="${c}" cy="${c}" r="${r}" fill="url(#skinGrad)"/>` +
      `<!-- 눈 -->${eye(c - Math.floor(r / 2))}${eye(c + Math.floor(r / 2))}` +
      `<!-- 코 --><line x1="${c}" y1="${c - Math.floor(r / 6)}" x2="${c}" y2="${c + Math.floor(r / 6)}" stroke="rgb(180,120,80)" stroke-width="2"/>` +
      `<!-- 입 --><path d="M ${c - third} ${c + third} Q ${c} ${c + Math.floor(r / 2)} ${c + third} ${c + third}" stroke="rgb(200,100,100)" stroke-width="2" fill="none"/>` +
      `<!-- 머리카락 --><ellipse cx="${c}" cy="${c - r}" rx="${r}" ry="${Math.floor(r / 1.5)}" fill="rgb(100,50,20)" opacity="0.8"/>`,
    defs,
  );
}

export function generatePattern(kind, S = SIZE) {
  const shapes = [];
  if (kind === 'mandala') {
    for (let j = 1; j <= 5; j += 1) {
      const R = (j * S) / 12;
      for (let a = 0; a < 6 * j; a += 1) {
        const angle = (((a * 360) / (6 * j)) * Math.PI) / 180;
        const x = S / 2 + R * Math.cos(angle);
        const y = S / 2 + R * Math.sin(angle);
        shapes.push(`<circle cx="${x}" cy="${y}" r="10" fill="${PALETTE[a % 4]}"/>`);
      }
    }
  } else if (kind === 'tessellation') {
    const T = Math.floor(S / 5);
    for (let y = 0; y < S; y += T) {
      for (let x = 0; x < S; x += T) {
        const fill = PALETTE[(x / T + y / T) % 4];
        shapes.push(
          `<rect x="${x}" y="${y}" width="${T}" height="${T}" fill="${fill}" stroke="white" stroke-width="2"/>`,
        );
      }
    }
  } else if (kind === 'fractal') {
    for (let y = 0; y < S; y += 20) {
      for (let x = 0; x < S; x += 20) {
        const v = Math.floor(Math.sin(x / 50) * 127 + 128);
        shapes.push(
          `<rect x="${x}" y="${y}" width="20" height="20" fill="rgb(${v},${255 - v},${v})"/>`,
        );
      }
    }
  }
  return svgDocument(shapes.join(''));
}

function polygon(points) {
  return points.map(([x, y]) => `${x},${y}`).join(' ');
}

export function generateCube(S = SIZE) {
  const c = S / 2;
  const d = S / 3;
  const defs =
    '<defs><linearGradient id="cubeGrad" x1="0%" y1="0%" x2="100%" y2="100%">' +
    '<stop offset="0%" stop-color="rgb(200,200,200)"/><stop offset="100%" stop-color="rgb(100,100,100)"/>' +
    '</linearGradient><filter id="shadow3d"><feDropShadow dx="4" dy="4" stdDeviation="4" flood-opacity="0.5"/></filter></defs>';
  const stroke = 'stroke="rgb(50,50,50)" stroke-width="2"';
  const front = polygon([
    [c - d, c - d],
    [c + d, c - d],
    [c + d, c + d],
    [c - d, c + d],
  ]);
  const top = polygon([
    [c - d, c - d],
    [c - d + 30, c - d - 30],
    [c + d + 30, c - d - 30],
    [c + d, c - d],
  ]);
  const right = polygon([
    [c + d, c - d],
    [c + d + 30, c - d - 30],
    [c + d + 30, c + d - 30],
    [c + d, c + d],
  ]);
  return svgDocument(
    `<!-- 큐브 앞면 --><polygon points="${front}" fill="url(#cubeGrad)" ${stroke} filter="url(#shadow3d)"/>` +
      `<!-- 큐브 윗면 --><polygon points="${top}" fill="rgb(220,220,220)" ${stroke}/>` +
      `<!-- 큐브 우측면 --><polygon points="${right}" fill="rgb(150,150,150)" ${stroke}/>` +
      `<!-- 반사 효과 --><ellipse cx="${c - d + 20}" cy="${c - d + 20}" rx="15" ry="10" fill="white" opacity="0.3"/>`,
    defs,
  );
}

export function generatePyramid(S = SIZE) {
  const c = S / 2;
  const d = S / 3;
  const defs =
    '<defs><linearGradient id="pyramidGrad" x1="50%" y1="0%" x2="50%" y2="100%">' +
    '<stop offset="0%" stop-color="rgb(255,200,100)"/><stop offset="100%" stop-color="rgb(200,100,50)"/>' +
    '</linearGradient></defs>';
  const triangle = polygon([
    [c, c - d],
    [c - d, c + d],
    [c + d, c + d],
  ]);
  return svgDocument(
    `<!-- 피라미드 --><polygon points="${triangle}" fill="url(#pyramidGrad)" stroke="rgb(100,50,0)" stroke-width="2"/>` +
      `<!-- 베이스 --><line x1="${c - d}" y1="${c + d}" x2="${c + d}" y2="${c + d}" stroke="rgb(100,50,0)" stroke-width="3"/>`,
    defs,
  );
}

// The first rule whose words occur in the lower-cased prompt decides the picture.
const RULES = [
  [['landscape'], (h) => generateLandscape(h), '2d', '풍경', '자연스러운 산과 물이 있는 풍경'],
  [['portrait', 'face'], () => generatePortrait(), '2d', '초상화', '손그린 느낌의 초상화'],
  [['cube', '3d'], () => generateCube(), '3d', '3D 큐브', '현실적인 3D 렌더링 큐브'],
  [['pyramid'], () => generatePyramid(), '3d', '3D 피라미드', '입체적인 3D 피라미드'],
  [['mandala'], () => generatePattern('mandala'), '2d', '만다라', '대칭적인 만다라 패턴'],
  [
    ['tessellation', 'tile'],
    () => generatePattern('tessellation'),
    '2d',
    '타일 패턴',
    '규칙적인 타일 패턴',
  ],
  [['fractal'], () => generatePattern('fractal'), '2d', '프랙탈', '수학적 프랙탈 패턴'],
];
const FALLBACK = [[], (h) => generateLandscape(h), '2d', '풍경', '기본 풍경 생성'];

export async function generateAdvancedImage(prompt) {
  const text = String(prompt ?? '');
  const lower = text.toLowerCase();
  const hash = promptHash(text);
  const [, draw, category, style, description] =
    RULES.find(([words]) => words.some((w) => lower.includes(w))) ?? FALLBACK;
  return { prompt: text, style, category, description, width: SIZE, height: SIZE, svg: draw(hash) };
}
