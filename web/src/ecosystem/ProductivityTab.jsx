// The productivity tab: its four generator sub-tabs.
import { Cpu, Database, LayoutGrid, WandSparkles } from 'lucide-react';
import TabButtons from './TabButtons.jsx';

export const PRODUCTIVITY_TABS = [
  { key: 'images', label: ' 이미지', icon: WandSparkles },
  { key: 'presentations', label: ' 프레젠테이션', icon: LayoutGrid },
  { key: 'codes', label: ' 코드', icon: Cpu },
  { key: 'documents', label: ' 문서', icon: Database },
];

export default function ProductivityTab({ subTab, onSubTab, children }) {
  return (
    <div data-testid="productivity-tab">
      <TabButtons
        tabs={PRODUCTIVITY_TABS}
        current={subTab}
        onChoose={onSubTab}
        className="eco-subtabs"
      />
      {children}
    </div>
  );
}
