// Model personas of the chat view and the engine id each one sends as `model`.
export const DEFAULT_PERSONA = 'ULVO-Brenvik';

export const PERSONAS = [
  {
    id: 'ULVO-Brenvik',
    tab: 'core',
    tag: 'Execution',
    description: '수술적 코딩 & 고속 구현 (Local High-Speed)',
    label: 'Fast & Creative',
    engine: 'ulvo-brenvik',
  },
  {
    id: 'ULVO-Vemmel',
    tab: 'core',
    tag: 'Architecture',
    description: '글로벌 분석 & 지능형 연구 (Deep Context)',
    label: 'Deep Context',
    engine: 'ulvo-vemmel',
  },
  {
    id: 'ULVO-Oskand',
    tab: 'core',
    tag: 'Logic',
    description: '무결점 추론 & 보안 감사 (SOTA Intelligence)',
    label: 'Secure Logic',
    engine: 'ulvo-oskand',
  },
  {
    id: 'Halvetra',
    tab: 'extended',
    tag: 'Logic & Analysis',
    description: 'ULVO 신경망 기반 대규모 분석',
    label: 'Logic & Analysis',
    engine: 'ulvo-vemmel',
  },
  {
    id: 'Moravel',
    tab: 'extended',
    tag: 'Emotional AI',
    description: 'ULVO 신경망 기반 감정 분석',
    label: 'Emotional AI',
    engine: 'ulvo-brenvik',
  },
  {
    id: 'Quellor',
    tab: 'extended',
    tag: '3D Design',
    description: 'ULVO 신경망 기반 3D 설계',
    label: '3D Design',
    engine: 'ulvo-quellor',
  },
  {
    id: 'Dravik',
    tab: 'extended',
    tag: 'Data Graph',
    description: 'ULVO 신경망 기반 그래프 분석',
    label: 'Data Graph',
    engine: 'ulvo-dravik',
  },
];

const byId = new Map(PERSONAS.map((p) => [p.id, p]));

// An unknown id is shown as its own label.
export function labelOf(id) {
  return byId.get(id)?.label ?? id;
}

export function engineIdOf(id) {
  return byId.get(id)?.engine ?? 'ulvo-brenvik';
}
