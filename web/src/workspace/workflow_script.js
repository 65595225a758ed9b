// The fixed script of a workspace run: the four steps and what each agent says, logs and makes at
// each point of the timeline. Every function returns a new step list; none changes its input.
const STEP_NAMES = {
  ko: ['분석', '계획', '실행', '통합'],
  en: ['Analyze', 'Plan', 'Execute', 'Integrate'],
};

export function initialSteps(language) {
  const names = language === 'ko' ? STEP_NAMES.ko : STEP_NAMES.en;
  return names.map((name, i) => ({
    step: i + 1,
    name,
    status: i === 0 ? 'processing' : 'pending',
    agents: [],
  }));
}

export function deepCopy(value) {
  return structuredClone(value);
}

function messages(at, rows) {
  return rows.map(([agent, message, offset]) => ({ agent, message, timestamp: at + offset }));
}

function withSteps(steps, changes) {
  const next = deepCopy(steps);
  for (const [number, change] of Object.entries(changes)) {
    Object.assign(next[Number(number) - 1], change);
  }
  return next;
}

// 500 ms: the analysis is done and the plan starts.
export function analysisDone(steps, text, at) {
  return withSteps(steps, {
    1: {
      status: 'completed',
      agents: [
        {
          name: 'Context Analyzer',
          status: 'completed',
          result: `사용자 입력 분석 완료: "${text.slice(0, 50)}..."`,
        },
      ],
      agentMessages: messages(at, [
        ['Context Analyzer', '사용자 질문 수신 및 초기 분석 시작...', 0],
        ['Context Analyzer', `질문 주제 분석: ${text.slice(0, 40)}...`, 100],
        ['Context Analyzer', '핵심 키워드 추출 및 컨텍스트 파악 완료', 200],
      ]),
    },
    2: { status: 'processing' },
  });
}

// 1,500 ms: the plan is done and the execution starts.
export function planDone(steps, at) {
  return withSteps(steps, {
    1: { status: 'completed' },
    2: {
      status: 'completed',
      agents: [
        { name: 'Orchestrator', status: 'completed', result: '다중 에이전트 워크플로우 수립 완료' },
        { name: 'Task Planner', status: 'completed', result: '4개 에이전트 병렬 작동 계획됨' },
      ],
      agentMessages: messages(at, [
        ['Orchestrator', '분석 결과 수신 및 전략 수립 시작', 0],
        ['Task Planner', '작업 분해 및 병렬 처리 최적화 중...', 150],
        ['Orchestrator', '4개 에이전트 역할 할당 완료', 300],
        ['Task Planner', '워크플로우 의존성 분석 및 일정 수립 완료', 450],
      ]),
    },
    3: { status: 'processing' },
  });
}

export const PATH_OPTIONS = [
  {
    id: 'path-conservative',
    label: '보수적 경로',
    description: '안전성을 우선시, 느리지만 신뢰성 높음',
    estimatedTime: 2,
    estimatedCost: 5,
    quality: 85,
    risk: 10,
    agents: ['validator', 'formatter'],
    config: { safety: true, thoroughness: 'high' },
  },
  {
    id: 'path-standard',
    label: '표준 경로',
    description: '균형잡힌 접근, 시간과 품질 모두 고려',
    estimatedTime: 5,
    estimatedCost: 7,
    quality: 92,
    risk: 25,
    agents: ['executor', 'validator', 'formatter'],
    config: { safety: 'medium', thoroughness: 'standard' },
  },
  {
    id: 'path-aggressive',
    label: '혁신적 경로',
    description: '속도 우선, 더 나은 결과를 위한 실험적 접근',
    estimatedTime: 10,
    estimatedCost: 9,
    quality: 98,
    risk: 45,
    agents: ['executor', 'analyzer'],
    config: { safety: false, thoroughness: 'experimental' },
  },
];

// 1,950 ms: the plan asks which way to execute.
export function pathCheckpointAdded(steps, at) {
  const checkpoint = {
    id: 'checkpoint-path-selection',
    stepNumber: 2,
    type: 'decision',
    title: '실행 경로 선택',
    description: '다음 실행 방식을 선택하세요',
    message: '계획이 완료되었습니다. 어떤 방식으로 실행할지 선택해주세요.',
    status: 'pending',
    userApprovalRequired: true,
    timestamp: at,
    options: deepCopy(PATH_OPTIONS),
  };
  const next = deepCopy(steps);
  next[1].checkpoints = [...(next[1].checkpoints ?? []), checkpoint];
  return next;
}

// After the query: the execution is done and the integration starts.
export function executionDone(steps, text, at) {
  return withSteps(steps, {
    3: {
      status: 'completed',
      agents: [
        { name: 'Data Processor', status: 'completed', result: '데이터 분석 및 처리 완료' },
        { name: 'AI Inference', status: 'completed', result: 'AI 모델 추론 완료' },
        { name: 'Validator', status: 'completed', result: '결과 검증 완료' },
        { name: 'Formatter', status: 'completed', result: '출력 형식화 완료' },
      ],
      agentMessages: messages(at, [
        ['Data Processor', '데이터 전처리 및 특성 추출 시작', 0],
        ['AI Inference', '언어 모델 추론 실행 중...', 200],
        ['Data Processor', '데이터 정제 및 통합 작업 진행 중', 400],
        ['Validator', '모델 출력 검증 및 신뢰도 평가 중', 800],
        ['AI Inference', '추론 완료 - 신뢰도 95.2%', 1000],
        ['Formatter', '결과를 사용자 친화적 형식으로 변환 중', 1200],
        ['Validator', '최종 검증 완료 - 모든 기준 충족', 1400],
      ]),
      actionLogs: [
        {
          agent: 'Data Processor',
          action: 'analyze_data',
          description: '사용자 질문 데이터 분석 중...',
          status: 'completed',
          input: { data: text.slice(0, 50) },
          output: { count: 1, analyzed: true },
          timestamp: at,
          duration: 120,
        },
        {
          agent: 'AI Inference',
          action: 'generate_report',
          description: 'AI 모델 추론 및 응답 생성 중...',
          status: 'completed',
          input: { data: text },
          output: { summary: `"${text.slice(0, 40)}"에 대한 종합 분석`, confidence: 95.2 },
          timestamp: at + 300,
          duration: 450,
        },
        {
          agent: 'Validator',
          action: 'validate_output',
          description: '결과 검증 및 품질 확인 중...',
          status: 'completed',
          input: { schema: { success: 'boolean', content: 'string' } },
          output: { isValid: true, errors: [] },
          timestamp: at + 800,
          duration: 150,
        },
        {
          agent: 'Formatter',
          action: 'format_document',
          description: '최종 출력 형식화 중...',
          status: 'completed',
          input: { format: 'markdown' },
          output: { formatted: true, lines: 12 },
          timestamp: at + 1100,
          duration: 80,
        },
      ],
      artifacts: [
        {
          id: `analysis-${at}`,
          name: '질문 분석 결과',
          type: 'analysis',
          path: '.ulvo/output/analysis.json',
          createdBy: 'Data Processor',
          createdAt: at,
          preview: `질문: "${text.slice(0, 50)}..."`,
        },
        {
          id: `report-${at}`,
          name: 'AI 분석 리포트',
          type: 'report',
          path: '.ulvo/output/report.md',
          createdBy: 'AI Inference',
          createdAt: at + 300,
          preview: '종합 분석 및 인사이트 포함',
        },
      ],
    },
    4: { status: 'processing' },
  });
}

// 1,000 ms after the execution: the integration is done and asks for a final review.
export function integrationDone(steps, at) {
  return withSteps(steps, {
    4: {
      status: 'completed',
      agents: [
        { name: 'Result Integrator', status: 'completed', result: '모든 결과 통합 및 최적화 완료' },
      ],
      agentMessages: messages(at, [
        ['Result Integrator', '실행 단계 결과 수집 및 통합 시작', 0],
        ['Result Integrator', '다중 에이전트 출력 결합 및 일관성 검증 중', 200],
        ['Result Integrator', '최종 답변 구성 및 품질 확인 중', 400],
        ['Result Integrator', '메타데이터 추가 및 출력 최적화 완료', 600],
      ]),
      checkpoints: [
        {
          id: 'checkpoint-final-approval',
          stepNumber: 4,
          type: 'review',
          title: '최종 결과 검토',
          description: '워크플로우 완료, 최종 결과 확인',
          message: '모든 처리가 완료되었습니다. 최종 결과를 검토하고 승인해주세요.',
          status: 'pending',
          userApprovalRequired: true,
          timestamp: at,
        },
      ],
    },
  });
}

// The pool run's tasks for the text.
export function poolTasks(text, at) {
  return [
    {
      id: 'task-1',
      agent: 'analyzer',
      taskType: 'analyze_data',
      input: { data: text.slice(0, 100) },
      status: 'pending',
      timestamp: at,
    },
    {
      id: 'task-2',
      agent: 'executor',
      taskType: 'generate_report',
      input: { data: text },
      status: 'pending',
      timestamp: at,
    },
    {
      id: 'task-3',
      agent: 'validator',
      taskType: 'validate_output',
      input: { schema: { success: 'boolean', content: 'string' } },
      status: 'pending',
      timestamp: at,
    },
    {
      id: 'task-4',
      agent: 'formatter',
      taskType: 'format_document',
      input: { content: 'formatted output', format: 'markdown' },
      status: 'pending',
      timestamp: at,
    },
  ];
}
