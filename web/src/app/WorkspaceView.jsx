// The workspace view of the main area: heading, the mode panel and the usage guide.
import { Cpu, GitBranch, Layers, Zap } from 'lucide-react';
import GlassIcon from '../common/GlassIcon.jsx';
import { useLanguage } from '../common/language.js';
import WorkspaceModePanel from '../workspace/WorkspaceModePanel.jsx';

const GUIDE = {
  ko: {
    title: 'Workspace 사용 안내',
    lines: [
      [<b key="b">ULVO Workspace</b>, '는 협력 중심의 작업 환경입니다.'],
      [
        <b key="b">4단계 워크플로우</b>,
        '로 사용자의 질문을 분석하고 다중 에이전트가 협력하여 최적의 결과를 생성합니다.',
      ],
      ['각 단계에서 어떤 에이전트가 작동하는지 실시간으로 확인할 수 있습니다.'],
      ['에이전트 병렬 처리를 통해 빠르고 정확한 결과를 제공합니다.'],
    ],
    tip: [
      <b key="b">시작하기:</b>,
      ' 채팅 탭에서 질문을 입력하면 Workspace 모드로 자동 전환됩니다.',
    ],
  },
  en: {
    title: 'How to use Workspace',
    lines: [
      [<b key="b">ULVO Workspace</b>, ' is a collaboration-focused work environment.'],
      [
        <b key="b">4-stage workflow</b>,
        ' analyzes your questions and multiple agents collaborate to generate optimal results.',
      ],
      ['You can see in real-time which agents are working at each stage.'],
      ['Parallel agent processing provides fast and accurate results.'],
    ],
    tip: [
      <b key="b">Get Started:</b>,
      ' Enter a question in the Chat tab to automatically switch to Workspace mode.',
    ],
  },
};

const LINE_ICONS = [
  [Layers, 'from-blue-400'],
  [GitBranch, 'from-purple-400'],
  [Cpu, 'from-amber-400'],
  [Zap, 'from-emerald-400'],
];

export default function WorkspaceView() {
  const ko = useLanguage() === 'ko';
  const guide = ko ? GUIDE.ko : GUIDE.en;
  return (
    <div className="workspace-view view-fade" data-testid="workspace-view">
      <header className="view-header">
        <h1 className="view-title">Workspace</h1>
        <p className="view-subtitle">
          {ko ? '다중 에이전트 협력 작업공간' : 'Multi-agent collaboration workspace'}
        </p>
      </header>
      <WorkspaceModePanel />
      <section className="workspace-guide">
        <h3>{guide.title}</h3>
        <ul>
          {guide.lines.map((parts, i) => (
            <li key={i}>
              <GlassIcon icon={LINE_ICONS[i][0]} gradient={LINE_ICONS[i][1]} size={20} />
              <span>{parts}</span>
            </li>
          ))}
        </ul>
        <p className="workspace-tip">{guide.tip}</p>
      </section>
    </div>
  );
}
