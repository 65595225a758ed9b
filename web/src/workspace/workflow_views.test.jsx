import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import WorkflowStepsView, { outputPreview } from './WorkflowStepsView.jsx';
import CheckpointCard from './CheckpointCard.jsx';
import AgentPoolPanel from './AgentPoolPanel.jsx';
import {
  PATH_OPTIONS,
  analysisDone,
  executionDone,
  initialSteps,
  integrationDone,
  pathCheckpointAdded,
  planDone,
} from './workflow_script.js';
import { rgbOf, translucent } from './status_colours.js';
import { LanguageContext } from '../common/language.js';

// Rendered as the frame does for a browser in English.
const inEnglish = {
  wrapper: ({ children }) => (
    <LanguageContext.Provider value="en">{children}</LanguageContext.Provider>
  ),
};

function finishedSteps(language = 'ko') {
  let steps = initialSteps(language);
  steps = analysisDone(steps, '질문 텍스트', 1);
  steps = planDone(steps, 2);
  steps = pathCheckpointAdded(steps, 3);
  steps = executionDone(steps, '질문 텍스트', 4);
  return integrationDone(steps, 5);
}

const decision = () => ({
  id: 'checkpoint-path-selection',
  stepNumber: 2,
  type: 'decision',
  title: '실행 경로 선택',
  description: 'd',
  message: 'm',
  status: 'pending',
  userApprovalRequired: true,
  timestamp: 1,
  options: PATH_OPTIONS,
});

describe('WorkflowStepsView', () => {
  it('starts closed, opens several blocks, and shows the final result', () => {
    render(
      <WorkflowStepsView
        steps={finishedSteps()}
        finalResult="답"
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={vi.fn()}
      />,
    );
    expect(screen.getByText('단계 1: 분석')).toBeInTheDocument();
    expect(screen.queryByText('💬 에이전트 대화')).toBeNull();
    fireEvent.click(screen.getByText('단계 2: 계획'));
    fireEvent.click(screen.getByText('단계 3: 실행'));
    expect(
      within(screen.getByTestId('step-2')).getByText('⏸️ 워크플로우 제어'),
    ).toBeInTheDocument();
    const step3 = screen.getByTestId('step-3');
    expect(within(step3).getByText('⚙️ 에이전트 작업')).toBeInTheDocument();
    expect(within(step3).getByText('📦 생성된 산출물')).toBeInTheDocument();
    expect(within(step3).getByText('{"count":1,"analyzed":true}')).toBeInTheDocument();
    expect(screen.getByText('최종 결과')).toBeInTheDocument();
    expect(screen.getByText('답')).toBeInTheDocument();
  });

  it('speaks English headings for other languages', () => {
    render(
      <WorkflowStepsView
        steps={finishedSteps('en')}
        finalResult=""
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={vi.fn()}
      />,
      inEnglish,
    );
    fireEvent.click(screen.getByText('Step 3: Execute'));
    expect(screen.getByText('💬 Agent Communication')).toBeInTheDocument();
    expect(screen.queryByText('Final Result')).toBeNull();
  });

  it('passes the step number with the checkpoint callbacks', () => {
    const onSelectPath = vi.fn();
    const onApprove = vi.fn();
    render(
      <WorkflowStepsView
        steps={finishedSteps()}
        finalResult=""
        onApprove={onApprove}
        onReject={vi.fn()}
        onSelectPath={onSelectPath}
      />,
    );
    fireEvent.click(screen.getByText('단계 2: 계획'));
    fireEvent.click(screen.getByTestId('option-path-aggressive'));
    expect(onSelectPath).toHaveBeenCalledWith(2, 'checkpoint-path-selection', 'path-aggressive');
    fireEvent.click(screen.getByText('단계 4: 통합'));
    fireEvent.click(screen.getByText('✅ 확인'));
    expect(onApprove).toHaveBeenCalledWith(4, 'checkpoint-final-approval');
  });

  it.each([
    [{ a: 1 }, '{"a":1}'],
    ['x'.repeat(101), `${'x'.repeat(100)}...`],
    ['x'.repeat(100), 'x'.repeat(100)],
  ])('output preview of %j', (output, text) => {
    expect(outputPreview(output)).toBe(text);
  });
});

describe('CheckpointCard', () => {
  it('a chosen path shows SELECTED at once and ignores further clicks', () => {
    const onSelectPath = vi.fn();
    render(
      <CheckpointCard
        checkpoint={decision()}
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={onSelectPath}
      />,
    );
    fireEvent.click(screen.getByTestId('option-path-standard'));
    expect(
      within(screen.getByTestId('option-path-standard')).getByText('SELECTED'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByTestId('option-path-conservative'));
    expect(onSelectPath).toHaveBeenCalledTimes(1);
    expect(screen.getAllByText('SELECTED')).toHaveLength(1);
  });

  it('shows each option with its four figures', () => {
    render(
      <CheckpointCard
        checkpoint={decision()}
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={vi.fn()}
      />,
    );
    const option = within(screen.getByTestId('option-path-aggressive'));
    for (const text of [
      '혁신적 경로',
      '소요시간: 10분',
      '비용: 9/10',
      '품질: 98%',
      '위험도: 45%',
    ]) {
      expect(option.getByText(text)).toBeInTheDocument();
    }
  });

  it('a resolved decision dims its options and ignores clicks', () => {
    const onSelectPath = vi.fn();
    const resolved = { ...decision(), status: 'approved', selectedOptionId: 'path-standard' };
    render(
      <CheckpointCard
        checkpoint={resolved}
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={onSelectPath}
      />,
      inEnglish,
    );
    fireEvent.click(screen.getByTestId('option-path-aggressive'));
    expect(onSelectPath).not.toHaveBeenCalled();
    expect(screen.getByTestId('option-path-aggressive')).toHaveClass('dimmed');
    expect(screen.getByText('🔀 Select Execution Path')).toBeInTheDocument();
  });

  it('approval buttons work only while pending', () => {
    const onApprove = vi.fn();
    const onReject = vi.fn();
    const approval = {
      id: 'c1',
      type: 'approval',
      title: 't',
      description: 'd',
      message: 'm',
      status: 'pending',
    };
    const { rerender } = render(
      <CheckpointCard
        checkpoint={approval}
        onApprove={onApprove}
        onReject={onReject}
        onSelectPath={vi.fn()}
      />,
    );
    fireEvent.click(screen.getByText('❌ 거부'));
    expect(onReject).toHaveBeenCalledWith('c1');
    rerender(
      <CheckpointCard
        checkpoint={{ ...approval, status: 'rejected' }}
        onApprove={onApprove}
        onReject={onReject}
        onSelectPath={vi.fn()}
      />,
    );
    expect(screen.getByText('✅ 승인')).toBeDisabled();
  });

  it('review details show the record with resolvedAt once confirmed', () => {
    const review = {
      id: 'r',
      type: 'review',
      title: '최종 결과 검토',
      description: 'd',
      message: 'm',
      status: 'approved',
      resolvedAt: 1234,
    };
    render(
      <CheckpointCard
        checkpoint={review}
        onApprove={vi.fn()}
        onReject={vi.fn()}
        onSelectPath={vi.fn()}
      />,
    );
    expect(screen.getByText('✅ 확인')).toBeDisabled();
    fireEvent.click(screen.getByText('📊 상세보기'));
    expect(screen.getByText(/"resolvedAt": 1234/)).toBeInTheDocument();
    expect(screen.getByText('👁️')).toBeInTheDocument();
  });
});

describe('AgentPoolPanel', () => {
  const state = {
    totalAgents: 2,
    activeAgents: 1,
    idleAgents: 1,
    overallProgress: 50,
    throughput: 1.5,
    estimatedTimeRemaining: 0,
    agents: [
      {
        id: 'a1',
        name: 'Validator',
        specialty: '검증',
        status: 'working',
        completedTasks: 1,
        assignedTasks: [{}, {}],
      },
      {
        id: 'a2',
        name: 'Formatter',
        specialty: '포맷팅',
        status: 'idle',
        completedTasks: 0,
        assignedTasks: [],
      },
    ],
    batches: [
      {
        id: 'batch_1',
        batchNumber: 1,
        totalTasks: 4,
        status: 'completed',
        agents: [{ name: 'Validator' }],
        successCount: 3,
        failureCount: 1,
        totalExecutionTime: 1234.4,
      },
    ],
  };

  it('shows the six figures, the agents and a batch that opens', () => {
    render(<AgentPoolPanel poolState={state} />);
    for (const text of [
      '전체 에이전트',
      '50%',
      '1.5 t/s',
      '-',
      'WORKING',
      '1/2',
      '병렬 작업 배치 (1)',
      '배치 #1',
    ]) {
      expect(screen.getAllByText(text).length).toBeGreaterThan(0);
    }
    fireEvent.click(screen.getByText('배치 #1'));
    expect(screen.getByText('소요시간: 1234ms')).toBeInTheDocument();
    expect(screen.getByText('성공률: 75%')).toBeInTheDocument();
    expect(screen.getByText('할당된 에이전트: Validator')).toBeInTheDocument();
  });

  it('shows the time left in seconds', () => {
    render(<AgentPoolPanel poolState={{ ...state, estimatedTimeRemaining: 2600 }} />, inEnglish);
    expect(screen.getByText('3s')).toBeInTheDocument();
    expect(screen.getByText('Time Left')).toBeInTheDocument();
  });

  it.each([
    ['#3b82f6', [59, 130, 246]],
    ['10b981', [16, 185, 129]],
    ['red', [96, 165, 250]],
    ['#fff', [96, 165, 250]],
  ])('colour %s has components %j', (colour, rgb) => {
    expect(rgbOf(colour)).toEqual(rgb);
    expect(translucent(colour, 0.5)).toBe(`rgba(${rgb.join(', ')}, 0.5)`);
  });
});
