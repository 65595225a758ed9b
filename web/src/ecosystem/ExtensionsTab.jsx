// The extensions tab: its five sub-tabs (agents, skills, connectors, apps, OAuth).
import { Brain, Key, ShoppingBag, Unplug, Zap } from 'lucide-react';
import TabButtons from './TabButtons.jsx';

export const EXTENSION_TABS = [
  { key: 'agents', label: ' 에이전트', icon: Brain },
  { key: 'skills', label: ' 스킬', icon: Zap },
  { key: 'connectors', label: ' 커넥터', icon: Unplug },
  { key: 'apps', label: ' 앱', icon: ShoppingBag },
  { key: 'oauth', label: ' OAuth', icon: Key },
];

export default function ExtensionsTab({ subTab, onSubTab, children }) {
  return (
    <div data-testid="extensions-tab">
      <TabButtons
        tabs={EXTENSION_TABS}
        current={subTab}
        onChoose={onSubTab}
        className="eco-subtabs"
      />
      {children}
    </div>
  );
}
