// The workspace mode panel: the four workflow steps, each on its icon tile.
import { useState } from 'react';
import { ChevronDown, ChevronUp, Compass, Cpu, GitBranch, Merge, Search } from 'lucide-react';
import GlassIcon from '../common/GlassIcon.jsx';
import { useLanguage } from '../common/language.js';

const STEPS = [
  {
    icon: Search,
    gradient: 'from-blue-400',
    ko: ['분석', '입력 내용 분석 및 컨텍스트 파악'],
    en: ['Analyze', 'Analyze input & context'],
  },
  {
    icon: Compass,
    gradient: 'from-purple-400',
    ko: ['계획', '다중 에이전트 협력 계획 수립'],
    en: ['Plan', 'Plan multi-agent workflow'],
  },
  {
    icon: Cpu,
    gradient: 'from-amber-400',
    ko: ['실행', '에이전트 병렬 작동 및 조율'],
    en: ['Execute', 'Execute agents in parallel'],
  },
  {
    icon: Merge,
    gradient: 'from-emerald-400',
    ko: ['통합', '결과 통합 및 최적화'],
    en: ['Integrate', 'Integrate & optimize results'],
  },
];

export default function WorkspaceModePanel() {
  const [open, setOpen] = useState(true);
  const ko = useLanguage() === 'ko';
  return (
    <section className="workspace-panel">
      <h3 className="workspace-panel-title">
        <GitBranch size={18} /> ULVO Workspace
      </h3>
      <button type="button" className="workspace-steps-toggle" onClick={() => setOpen((v) => !v)}>
        {ko ? '워크플로우 단계' : 'Workflow Steps'}
        {open ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
      </button>
      {open && (
        <div className="workspace-step-cards">
          {STEPS.map((step, i) => {
            const [name, description] = ko ? step.ko : step.en;
            return (
              <div className="workspace-step-card" key={name}>
                <GlassIcon icon={step.icon} gradient={step.gradient} size={40} />
                <div>
                  <div className="workspace-step-name">
                    {i + 1}. {name}
                  </div>
                  <div className="workspace-step-description">{description}</div>
                </div>
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
