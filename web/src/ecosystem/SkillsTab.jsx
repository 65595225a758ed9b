// The skills sub-tab: the banner that opens the add form, then one row per skill.
import { Plus } from 'lucide-react';
import ExtensionForm from './ExtensionForm.jsx';

export default function SkillsTab({ skills, form }) {
  return (
    <section className="eco-section" data-testid="skills-tab">
      <button type="button" className="eco-banner" onClick={() => form.show('skill')}>
        <Plus size={16} /> 새로운 스킬(Skill) 추가하기
      </button>
      {form.open === 'skill' && (
        <ExtensionForm
          title="새로운 스킬 추가"
          placeholders={['스킬 이름 (예: GitHub Search)', '스킬 설명 (기능 중심)']}
          submitLabel="스킬 등록하기"
          form={form}
        />
      )}
      <div className="eco-rows">
        {skills.map((skill, i) => (
          <div className="eco-list-row" key={`${skill.id}-${i}`}>
            <div>
              <div className="eco-card-title">{skill.name}</div>
              <div className="eco-dim">{skill.capability}</div>
            </div>
            <span className="eco-badge">ACTIVE</span>
          </div>
        ))}
      </div>
    </section>
  );
}
